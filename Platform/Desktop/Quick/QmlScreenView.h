#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <memory>

#include "Platform/Desktop/Ui/NativeContent.h"
#include "Platform/ViewModel.h"

class QQmlContext;
class QQmlEngine;

namespace orvane::platform::desktop {

class QmlViewModel;

// A screen's QML item bound to its view model, in a Qt Quick window of its own that is placed
// inside the view's window. It keeps the adaptor, the context and the engine it was made with
// (the model is its owner's) for as long as it lives; its window and item go with it.
class QmlScreenView final : public NativeContent {
 public:
  // `root`: made in `context`, which binds the adaptor as "model"; this takes all of them.
  // `name` names the screen in the log of its first frame.
  QmlScreenView(std::shared_ptr<QQmlEngine> engine, QString name, ViewModel& model,
                std::unique_ptr<QmlViewModel> adaptor, std::unique_ptr<QQmlContext> context, QQuickItem* root);
  ~QmlScreenView() override;
  QmlScreenView(const QmlScreenView&) = delete;
  QmlScreenView& operator=(const QmlScreenView&) = delete;

  void place(QWindow* surface, const QRect& area, const QColor& background) override;
  void layout() override;
  Size fittingSize() const override;
  void setSizeRequestHandler(std::function<void(Size)> handler) override;
  void setBackgroundPressHandler(std::function<void()> handler) override;
  void render(QPainter& painter, const QRectF& area) override;

  QQuickItem* rootItem() const { return root_; }
  QQuickWindow* quickWindow() const { return window_; }
  ViewModel& model() const { return model_; }
  QmlViewModel& adaptor() const { return *adaptor_; }
  // The texts of the visible items (labels, buttons, check boxes, menus), in item order.
  QStringList visibleTexts() const;
  // The screen rendered now.
  QImage grab();

 private:
  std::shared_ptr<QQmlEngine> engine_;
  ViewModel& model_;
  std::unique_ptr<QmlViewModel> adaptor_;
  std::unique_ptr<QQmlContext> context_;
  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> root_;
  std::function<void(Size)> sizeRequest_;
  std::shared_ptr<std::function<void()>> backgroundPress_;
};

}  // namespace orvane::platform::desktop

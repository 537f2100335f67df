#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <memory>

#include "Platform/Desktop/NativeContent.h"
#include "Platform/ViewModel.h"

class QQmlContext;
class QQmlEngine;

namespace orvane::platform::desktop {

class QmlViewModel;

// A screen's QML item bound to its view model, shown by a view in a Qt Quick window of its own
// inside the view's window. It keeps the model, the adaptor and the engine it was made with for
// as long as it lives.
class QmlScreenView final : public NativeContent {
 public:
  // `root`: made in `context`, which binds the adaptor as "model"; this takes all of them.
  QmlScreenView(std::shared_ptr<QQmlEngine> engine, std::shared_ptr<ViewModel> model,
                std::unique_ptr<QmlViewModel> adaptor, std::unique_ptr<QQmlContext> context,
                QQuickItem* root);
  ~QmlScreenView() override;
  QmlScreenView(const QmlScreenView&) = delete;
  QmlScreenView& operator=(const QmlScreenView&) = delete;

  void place(QWindow* surface, const QRect& area, const QColor& background) override;
  void layout() override;
  Size fittingSize() const override;
  void setSizeRequestHandler(std::function<void(Size)> handler) override;
  void render(QPainter& painter, const QRectF& area) override;

  QQuickItem* rootItem() const { return root_; }
  QQuickWindow* quickWindow() const { return window_; }
  ViewModel& model() const { return *model_; }
  QmlViewModel& adaptor() const { return *adaptor_; }
  // The texts of the visible items (labels, buttons, check boxes, menus), in item order.
  QStringList visibleTexts() const;
  // The screen rendered now.
  QImage grab();

 private:
  std::shared_ptr<QQmlEngine> engine_;
  std::shared_ptr<ViewModel> model_;
  std::unique_ptr<QmlViewModel> adaptor_;
  std::unique_ptr<QQmlContext> context_;
  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> root_;
  std::function<void(Size)> sizeRequest_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <memory>

#include "Platform/Desktop/Ui/NativeContent.h"
#include "Platform/ViewModel.h"

class QObject;

namespace orvane::platform::desktop {

class QuickScreens;

// A screen as its view shows it: the QML file and the view model, kept as long as the view, and
// what the Qt Quick side made of them while that is wanted. It is made when the screen goes into
// a window, is laid out or drawn; a screen that is in no window when the event loop turns (its
// window closed, another settings pane shown) lets go of it: its Qt Quick window and item go,
// and with the last screen the QML engine. The model, which holds the screen's state, stays.
class QmlScreenContent final : public NativeContent {
 public:
  QmlScreenContent(std::shared_ptr<QuickScreens> quick, std::filesystem::path file, std::shared_ptr<ViewModel> model);
  ~QmlScreenContent() override;
  QmlScreenContent(const QmlScreenContent&) = delete;
  QmlScreenContent& operator=(const QmlScreenContent&) = delete;

  void place(QWindow* surface, const QRect& area, const QColor& background) override;
  void layout() override;
  Size fittingSize() const override;
  void setSizeRequestHandler(std::function<void(Size)> handler) override;
  void setBackgroundPressHandler(std::function<void()> handler) override;
  void render(QPainter& painter, const QRectF& area) override;

  // What the Qt Quick side made, made again now if it was let go of; null when the file no
  // longer loads, or when its folder no longer passes host::TrustedFiles (the system log says
  // why).
  NativeContent* built() const;
  bool isBuilt() const { return built_ != nullptr; }
  ViewModel& model() const { return *model_; }

 private:
  // Lets go of what was built unless the screen is in a window when the event loop turns.
  void releaseUnlessPlacedSoon() const;

  std::shared_ptr<QuickScreens> quick_;
  std::filesystem::path file_;
  std::shared_ptr<ViewModel> model_;
  mutable std::unique_ptr<NativeContent> built_;
  QPointer<QWindow> surface_;
  QRect area_;
  QColor background_;
  std::function<void(Size)> sizeRequest_;
  std::function<void()> backgroundPress_;
  // The context of a pending release: it goes with this.
  std::unique_ptr<QObject> releaser_;
  mutable bool releasePending_ = false;
};

}  // namespace orvane::platform::desktop

/*
 * Builds settings windows. Each is a titled, closable window that is kept after a close, placed
 * near the top of the screen it falls on. When a QML host is given and can make the
 * "SettingsToolbar" view, a toolbar model is attached above the content. The result is wrapped so
 * that selecting a pane is both remembered and passed on to that toolbar.
 */
#include "Platform/Desktop/Ui/DesktopSettingsWindows.h"

#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Ui/QmlScreenHost.h"
#include "Platform/Desktop/Ui/SettingsToolbarModel.h"

namespace orvane::platform::desktop {

namespace {

class DesktopSettingsWindow final : public SettingsWindow {
 public:
  DesktopSettingsWindow(WindowRef window, std::shared_ptr<SettingsToolbarModel> toolbar)
      : window_(std::move(window)), toolbar_(std::move(toolbar)) {}
  WindowRef window() const override { return window_; }
  // Records the identifier even without a toolbar, so selectedItem still answers.
  void selectItem(std::string_view identifier) override {
    selected_ = std::string(identifier);
    if (toolbar_) toolbar_->select(identifier);
  }
  std::string selectedItem() const override { return selected_; }

 private:
  WindowRef window_;
  std::shared_ptr<SettingsToolbarModel> toolbar_;
  std::string selected_;
};

// The toolbar's height when its view cannot say.
constexpr double kToolbarHeight = 56;

}  // namespace

std::shared_ptr<SettingsWindow> DesktopSettingsWindows::makeSettingsWindow(
    std::vector<SettingsToolbarItem> items, std::function<void(std::string_view identifier)> itemClicked) {
  WindowInit init;
  init.contentRect = {0, 0, 450, 300};
  // Centred across the main screen, near its top: the window grows downwards as panes ask.
  if (auto screen = windows_.screenFor(init.contentRect)) {
    const Rect visible = screen->visibleFrame();
    // Centred horizontally, for example on a visible frame at x 0 and 1920 wide: 0 + (1920 - 450)
    // / 2 = 735.
    init.contentRect.x = visible.x + (visible.width - init.contentRect.width) / 2;
    // y is up, so maxY is the top. For a frame at y 0 and 1080 high: 1080 - 129.6 - 300 - 56 =
    // 594.4, which leaves 12% of the screen plus room for the toolbar above the content.
    init.contentRect.y = visible.maxY() - visible.height * 0.12 - init.contentRect.height - kToolbarHeight;
  }
  init.styleMask = kStyleMaskTitled | kStyleMaskClosable | kStyleMaskMiniaturizable;
  auto window = windows_.createWindow(init);
  auto props = window->props();
  // The window must survive a close so the same settings window can be shown again.
  props.releasedWhenClosed = false;
  // The desktop's light window background, as the panes draw it.
  props.backgroundColor = {236.0 / 255, 236.0 / 255, 236.0 / 255, 1};
  window->setProps(props);

  std::shared_ptr<SettingsToolbarModel> toolbar;
  if (screens_ != nullptr) {
    toolbar = std::make_shared<SettingsToolbarModel>(main_, std::move(items), std::move(itemClicked));
    // A null view means the QML is unavailable. The toolbar model is then dropped and the window
    // shows no toolbar.
    if (auto view = screens_->makeView("SettingsToolbar", toolbar, {450, kToolbarHeight})) {
      view->layoutSubtreeIfNeeded();
      const double height = view->fittingSize().height;
      // A fitting height of zero or less falls back to the 56-point default.
      static_cast<DesktopWindow&>(*window).setToolbar(view, height > 0 ? height : kToolbarHeight);
    } else {
      toolbar.reset();
    }
  }
  return std::make_shared<DesktopSettingsWindow>(std::move(window), std::move(toolbar));
}

}  // namespace orvane::platform::desktop

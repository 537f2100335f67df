/*
 * Makes each settings window a plain 450×300 window that can be titled, closed and miniaturized.
 * The wrapper only remembers the identifier last selected.
 */
#include "Platform/Desktop/DesktopSettingsWindows.h"

#include "Platform/Desktop/DesktopWindows.h"

namespace orvane::platform::desktop {

namespace {

class DesktopSettingsWindow final : public SettingsWindow {
 public:
  explicit DesktopSettingsWindow(WindowRef window) : window_(std::move(window)) {}
  WindowRef window() const override { return window_; }
  // The identifier is copied, because the string_view may not outlive the call.
  void selectItem(std::string_view identifier) override { selected_ = std::string(identifier); }
  std::string selectedItem() const override { return selected_; }

 private:
  WindowRef window_;
  std::string selected_;
};

}  // namespace

std::shared_ptr<SettingsWindow> DesktopSettingsWindows::makeSettingsWindow(
    std::vector<SettingsToolbarItem> items, std::function<void(std::string_view identifier)> itemClicked) {
  (void)items;
  (void)itemClicked;
  WindowInit init;
  init.contentRect = {0, 0, 450, 300};
  init.styleMask = kStyleMaskTitled | kStyleMaskClosable | kStyleMaskMiniaturizable;
  auto window = windows_.createWindow(init);
  auto props = window->props();
  // With releasedWhenClosed set to false, closing the window does not release it, so the same
  // window can be shown again.
  props.releasedWhenClosed = false;
  window->setProps(props);
  return std::make_shared<DesktopSettingsWindow>(std::move(window));
}

}  // namespace orvane::platform::desktop

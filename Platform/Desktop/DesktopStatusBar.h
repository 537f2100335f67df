#pragma once

#include <filesystem>

#include "Platform/MainLoop.h"
#include "Platform/StatusBar.h"

namespace orvane::platform::desktop {

class DesktopInput;

// Status items as icons in the desktop's system tray (XEmbed or StatusNotifierItem hosts). A left
// click sends the item's action as a left-mouse-up; a right click, and a middle click for trays
// that keep the right button for their own menu, as a right-mouse-up. An attached menu opens as
// a QMenu at the pointer. Template images are drawn in the palette's text colour. Images are
// "<name>.svg" (or .png) among the resources' images.
class DesktopStatusBar final : public StatusBar {
 public:
  DesktopStatusBar(MainLoop& main, DesktopInput& input, std::filesystem::path images);
  StatusItemRef makeSquareStatusItem() override;

 private:
  MainLoop& main_;
  DesktopInput& input_;
  std::filesystem::path images_;
};

}  // namespace orvane::platform::desktop

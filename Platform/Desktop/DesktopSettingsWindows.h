#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/SettingsWindows.h"

namespace orvane::platform::desktop {

class DesktopWindows;

// Settings windows as ordinary titled windows. The toolbar is not drawn yet: the window shows
// the pane its owner selects (the first, or the last shown).
class DesktopSettingsWindows final : public SettingsWindows {
 public:
  explicit DesktopSettingsWindows(DesktopWindows& windows) : windows_(windows) {}
  std::shared_ptr<SettingsWindow> makeSettingsWindow(std::vector<SettingsToolbarItem> items,
                                                     std::function<void(std::string_view identifier)> itemClicked) override;

 private:
  DesktopWindows& windows_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/SettingsWindows.h"

namespace orvane::platform::desktop {

class DesktopWindows;
class QmlScreenHost;

// Settings windows as ordinary titled windows, kept after a close, with a toolbar of the panes
// across the top ("SettingsToolbar.qml" of the screens' QML): each item shows its symbol
// ("images/symbols/<name>.svg" of the resources) over its title, the selected one highlighted;
// a click tells the owner. Without the QML the window has no toolbar and shows the pane its
// owner selects.
class DesktopSettingsWindows final : public SettingsWindows {
 public:
  // `screens`: null for windows without a toolbar.
  DesktopSettingsWindows(DesktopWindows& windows, QmlScreenHost* screens, MainLoop& main)
      : windows_(windows), screens_(screens), main_(main) {}
  std::shared_ptr<SettingsWindow> makeSettingsWindow(
      std::vector<SettingsToolbarItem> items,
      std::function<void(std::string_view identifier)> itemClicked) override;

 private:
  DesktopWindows& windows_;
  QmlScreenHost* screens_;
  MainLoop& main_;
};

}  // namespace orvane::platform::desktop

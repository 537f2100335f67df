#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Windows.h"

namespace orvane::platform {

// One toolbar item of a settings window: it switches to its pane.
struct SettingsToolbarItem {
  std::string identifier{};
  std::string title{};
  // The name of the item's symbol image and that image's accessibility text.
  std::string symbolName{};
  std::string accessibilityDescription{};
  friend bool operator==(const SettingsToolbarItem&, const SettingsToolbarItem&) = default;
};

// A toolbar-style settings window: a toolbar of pane items over one content area. Which pane
// shows and what it contains is the owner's business; the window shows the selection.
class SettingsWindow {
 public:
  virtual ~SettingsWindow() = default;
  // The window itself (title, content view, showing, frame).
  virtual WindowRef window() const = 0;
  // Marks the item as selected in the toolbar (the switch is animated where the system can).
  virtual void selectItem(std::string_view identifier) = 0;
  virtual std::string selectedItem() const = 0;
};

class SettingsWindows {
 public:
  virtual ~SettingsWindows() = default;
  // A new, hidden settings window with these toolbar items, in order; a click on an item calls
  // itemClicked with its identifier, as a main-loop task.
  virtual std::shared_ptr<SettingsWindow> makeSettingsWindow(
      std::vector<SettingsToolbarItem> items, std::function<void(std::string_view identifier)> itemClicked) = 0;
};

}  // namespace orvane::platform

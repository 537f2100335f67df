#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Geometry.h"
#include "Platform/Menu.h"

namespace orvane::platform {

// An item in the system's status bar: a button with an image, and a menu that the application
// attaches only while it wants a click to open it. Main loop only.
class StatusItem {
 public:
  virtual ~StatusItem() = default;

  // An item may come without a button: it then shows nothing and sends no action.
  virtual bool hasButton() const = 0;
  // The button sends this on left-mouse-up and right-mouse-up (the application's current
  // event says which). Without a menu attached.
  virtual void setAction(std::function<void()> action) = 0;

  // Sets the named image, drawn at `size`; false (and the previous image stays) when there is
  // no image of that name or no button.
  virtual bool setImage(std::string_view name, Size size) = 0;
  // A template image is drawn in the bar's own colour; otherwise in the image's colours.
  virtual void setImageIsTemplate(bool isTemplate) = 0;
  // The name of the button's effective appearance (e.g. "NSAppearanceNameVibrantDark"); empty
  // without a button.
  virtual std::string appearanceName() const = 0;

  // The attached menu (null detaches). With a menu attached, a click opens it instead of
  // sending the action.
  virtual void setMenu(MenuRef menu) = 0;
  virtual MenuRef menu() const = 0;

  // Clicks the button. With a menu attached it opens the menu and returns only when the menu
  // has closed; meanwhile the main loop tracks (default-mode timers wait, posted work runs and
  // may change the open menu, which follows), and the chosen item's action runs after the menu
  // closed, before this returns. Without a menu it sends the action.
  virtual void performClick() = 0;
};

using StatusItemRef = std::shared_ptr<StatusItem>;

class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // A new square item in the system's status bar; removed when the last reference goes.
  virtual StatusItemRef makeSquareStatusItem() = 0;
};

}  // namespace orvane::platform

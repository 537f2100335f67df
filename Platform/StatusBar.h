#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "Platform/Geometry.h"
#include "Platform/Menu.h"

namespace orvane::platform {

// A click on a status item's button: the mouse button released and the modifier keys held then
// (the kModifier* flags of Menu.h).
struct StatusItemClick {
  enum class Button { left, right };
  Button button = Button::left;
  std::uint32_t modifiers = 0;
  friend bool operator==(const StatusItemClick&, const StatusItemClick&) = default;
};

// An item in the system's status bar: a button with an image that reports its clicks and opens
// the application's menus beside itself. Main loop only.
class StatusItem {
 public:
  using Click = StatusItemClick;

  virtual ~StatusItem() = default;

  // An item may come without a button: it then shows nothing, reports no click and opens no menu.
  virtual bool hasButton() const = 0;
  // Called with each click on the button; not while a menu of the item is open (a click then
  // only closes the menu).
  virtual void setClickHandler(std::function<void(Click)> handler) = 0;

  // Sets the named image, drawn at `size`; false (and the previous image stays) when there is
  // no image of that name or no button.
  virtual bool setImage(std::string_view name, Size size) = 0;
  // A template image is drawn in the bar's own colour; otherwise in the image's colours.
  virtual void setImageIsTemplate(bool isTemplate) = 0;
  // Whether the bar the item shows in is dark (a template image is drawn light on it).
  virtual bool barIsDark() const = 0;
  // Called after barIsDark() changed: a bar whose tone is known only once the item shows in it,
  // or that switched between dark and light. Items whose bar never changes never call it.
  virtual void setBarAppearanceHandler(std::function<void()> handler) { (void)handler; }

  // Opens the menu at the item and returns only when it has closed; meanwhile the main loop
  // tracks (default-mode timers wait, posted work runs and may change the menu, which the open
  // menu follows, and a slider dragged in it records its value in the model), and the chosen
  // item's action runs after the menu closed, before this returns. Without a button nothing
  // opens, and while a menu of the item is open nothing more opens (a click on the item then
  // only closes its menu): it returns at once. Once that menu has closed, while its chosen item's
  // action runs, a menu may open again.
  virtual void openMenu(Menu& menu) = 0;
};

using StatusItemRef = std::shared_ptr<StatusItem>;

class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // A new square item in the system's status bar; removed when the last reference goes.
  virtual StatusItemRef makeSquareStatusItem() = 0;
};

}  // namespace orvane::platform

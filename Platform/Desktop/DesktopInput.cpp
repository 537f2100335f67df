#include "Platform/Desktop/DesktopInput.h"

#include <QCursor>

#include "Platform/Desktop/ScreenSpace.h"
#include "Platform/Desktop/X11HotKeys.h"

namespace orvane::platform::desktop {

DesktopInput::DesktopInput(MainLoop& main, X11HotKeys* keys)
    : systemDefined_(main), keys_(keys), hotKeys_(keys, pressed_, released_) {}

std::optional<std::string> DesktopInput::keyCharacter(std::uint32_t keyCode) const {
  return keys_ ? keys_->keyCharacter(keyCode) : std::nullopt;
}

Point DesktopInput::mouseLocation() const {
  return ScreenSpace::current().toGlobal(QPointF(QCursor::pos()));
}

Observation DesktopInput::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId id) {
  return hotKeys_.registerHotKey(keyCode, modifiers, id);
}

}  // namespace orvane::platform::desktop

/*
 * Gives the application the pointer position and the system-wide hot keys. Hot-key calls are
 * handed to the X11 hot-key object when one exists; without an X display they return an inactive
 * observation, no key names and no characters. System-defined event observers are only stored.
 */
#include "Platform/Desktop/DesktopInput.h"

#include <QCursor>

#include "Platform/Desktop/Ui/ScreenSpace.h"
#include "Platform/Desktop/X11/X11HotKeys.h"

namespace orvane::platform::desktop {

DesktopInput::DesktopInput(MainLoop& main, X11HotKeys* keys)
    : systemDefined_(main), keys_(keys) {}

std::optional<std::string> DesktopInput::keyCharacter(std::uint32_t keyCode) const {
  return keys_ ? keys_->keyCharacter(keyCode) : std::nullopt;
}

Point DesktopInput::mouseLocation() const {
  // Qt's cursor position is converted by the shared screen geometry into the platform's global
  // coordinates.
  return ScreenSpace::current().toGlobal(QPointF(QCursor::pos()));
}

Observation DesktopInput::registerHotKey(Chord chord, HotKeyHandler handler) {
  return keys_ ? keys_->registerHotKey(chord, std::move(handler)) : Observation();
}

std::vector<std::string> DesktopInput::modifierKeysTakenByOthers(Chord chord) {
  return keys_ ? keys_->modifierKeysTakenByOthers(chord) : std::vector<std::string>{};
}

Observation DesktopInput::observeHotKeyReleases(std::function<void()> handler) {
  // Without hot keys no release ever comes.
  return keys_ ? keys_->observeReleases(std::move(handler)) : Observation();
}

}  // namespace orvane::platform::desktop

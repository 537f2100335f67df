#include "Platform/Desktop/DesktopInput.h"

#include <QCursor>

#include "Platform/Desktop/ScreenSpace.h"

namespace orvane::platform::desktop {

DesktopInput::DesktopInput(MainLoop& main) : systemDefined_(main) {}

Point DesktopInput::mouseLocation() const {
  return ScreenSpace::current().toGlobal(QPointF(QCursor::pos()));
}

Observation DesktopInput::registerHotKey(std::uint32_t, std::uint32_t, HotKeyId) {
  return Observation();
}

}  // namespace orvane::platform::desktop

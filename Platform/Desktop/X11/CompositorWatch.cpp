/*
 * Tells whether a compositing manager runs by asking whether anyone owns the default screen's
 * _NET_WM_CM_S selection.
 */
#include "Platform/Desktop/X11/CompositorWatch.h"

#include <X11/Xlib.h>

#include <string>

#include "Platform/Desktop/X11/XDisplayHandle.h"

namespace orvane::platform::desktop {

bool compositorRunning(XDisplayHandle& x) {
  if (!x.isOpen()) return false;
  // Screen 0 gives _NET_WM_CM_S0.
  const std::string name = "_NET_WM_CM_S" + std::to_string(x.defaultScreen());
  const Atom selection = XInternAtom(x.display(), name.c_str(), False);
  return selection != 0 && XGetSelectionOwner(x.display(), selection) != 0;
}

}  // namespace orvane::platform::desktop

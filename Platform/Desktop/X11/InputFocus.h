#pragma once

namespace orvane::platform::desktop {

class XDisplayHandle;

// The X input focus, for the program's own windows where no window manager hands it on: without
// one, a focused window that closes leaves the keyboard to no one (the global shortcuts too).
// On Orvane's own connection; main thread only.

// Whether a window manager runs: the root window names a check window that names itself
// (_NET_SUPPORTING_WM_CHECK), as an EWMH window manager keeps it while it runs.
bool windowManagerRunning(XDisplayHandle& x);
// The window that has the focus now (0: none, 1: whichever lies under the pointer).
unsigned long inputFocus(XDisplayHandle& x);
// Whether the focus window is `window` or lies inside it.
bool focusIsWithin(XDisplayHandle& x, unsigned long focus, unsigned long window);
// Gives the focus to `window` while it is on the screen, else to whichever window lies under
// the pointer.
void giveInputFocus(XDisplayHandle& x, unsigned long window);

}  // namespace orvane::platform::desktop

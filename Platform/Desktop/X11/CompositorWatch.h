#pragma once

namespace orvane::platform::desktop {

class XDisplayHandle;

// Whether a compositing manager runs on the default screen: someone owns the
// _NET_WM_CM_S<screen> selection. Without one, translucent windows are drawn opaque black.
bool compositorRunning(XDisplayHandle& x);

}  // namespace orvane::platform::desktop

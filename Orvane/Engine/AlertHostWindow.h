#pragma once

#include "Platform/Displays.h"
#include "Platform/Windows.h"

namespace orvane {

// The window an engine alert runs on as a sheet: invisible (borderless, clear), as large as
// the screen, released when closed, so that an alert can appear on any screen without an
// application window there. Whoever shows the alert closes it when the alert is answered.
platform::WindowRef makeAlertHostWindow(const platform::ScreenRef& screen, platform::WindowSystem& windows);

}  // namespace orvane

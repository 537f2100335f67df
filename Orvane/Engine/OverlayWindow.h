#pragma once

#include "Platform/Geometry.h"
#include "Platform/Windows.h"

namespace orvane {

// The look every screen overlay shares (the Eclipse shades and the brightness indicator):
// no shadow, not opaque, click-through, level 1000, on every Space, full-size content view.
// Only the background colour and the alpha differ.
platform::WindowProps overlayWindowProps(platform::WindowProps props, platform::Rgba background,
                                         double alpha);

// Closes a window its owner keeps a reference to: marked not released when closed first, so that
// the owner's reference stays good.
void closeOwnedWindow(platform::Window& window);

}  // namespace orvane

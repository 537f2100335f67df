#pragma once

#include <string>

#include "Platform/Geometry.h"

namespace orvane::platform {

// The platform's saved-frame text of a window: its frame, then the visible frame of its screen,
// as integers, each followed by a space.
std::string savedFrameString(const Rect& frame, const Rect& screenVisibleFrame);

}  // namespace orvane::platform

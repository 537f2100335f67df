#pragma once

#include "Platform/Media.h"
#include "Platform/Windows.h"

namespace orvane::platform::desktop {

// Video on the desktop: the fallback video cannot be loaded on Linux (there is no extended range
// to ask for), so no player is ever made and the engine reports that through its own path.
class DesktopMedia final : public Media {
 public:
  VideoPlayerRef makePlayer(const std::string&) override { return nullptr; }
  ObserverId observeStatus(const VideoPlayerRef&, PlayerStatusHandler) override { return 0; }
  void removeStatusObserver(const VideoPlayerRef&, ObserverId) override {}
  bool addPlayerLayer(View&, const VideoPlayerRef&, const Rect&) override { return false; }
};

}  // namespace orvane::platform::desktop

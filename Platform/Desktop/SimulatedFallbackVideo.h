#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/GpuLayers.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/Media.h"
#include "Platform/SystemInfo.h"

namespace orvane::platform::desktop {

// With simulated displays, the fallback video as the simulated Mac plays it: Linux has no HDR
// video to load, so a stand-in takes its part. The bundle answers for the fallback video
// ("hdr_black" of type "mov") with the stand-in's path; a player for it is ready to play as soon
// as the main loop turns; its layer in a trigger window is a GPU layer that asks for extended
// range, which is what the simulated displays answer. Every other path makes no player.
class SimulatedFallbackVideo final : public Media {
 public:
  static constexpr std::string_view kPath = "simulated-displays:hdr_black.mov";

  // `bundle`: the program's own, which answers everything else.
  SimulatedFallbackVideo(MainLoop& main, Gpu& gpu, const Bundle& bundle);
  ~SimulatedFallbackVideo() override;
  SimulatedFallbackVideo(const SimulatedFallbackVideo&) = delete;
  SimulatedFallbackVideo& operator=(const SimulatedFallbackVideo&) = delete;

  // The program's bundle with the stand-in for the fallback video.
  Bundle& bundle();

  VideoPlayerRef makePlayer(const std::string& path) override;
  ObserverId observeStatus(const VideoPlayerRef& player, PlayerStatusHandler handler) override;
  void removeStatusObserver(const VideoPlayerRef& player, ObserverId id) override;
  bool addPlayerLayer(View& host, const VideoPlayerRef& player, const Rect& frame) override;

 private:
  class StandIn;
  class BundleWithVideo;
  struct Observer {
    const VideoPlayer* player;
    PlayerStatusHandler handler;
  };
  void becomeReady(const std::shared_ptr<StandIn>& player);

  MainLoop& main_;
  Gpu& gpu_;
  std::unique_ptr<BundleWithVideo> bundle_;
  ObserverId nextId_ = 1;
  std::map<ObserverId, Observer> observers_;
  Lifetime lifetime_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Notifications.h"
#include "Platform/Windows.h"

namespace orvane::platform {

// Video players and their layers.

enum class PlayerStatus { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class VideoPlayer {
 public:
  virtual ~VideoPlayer() = default;
  virtual PlayerStatus status() const = 0;
};
using VideoPlayerRef = std::shared_ptr<VideoPlayer>;

using ObserverId = std::uint64_t;
using PlayerStatusHandler = std::function<void(VideoPlayerRef player)>;

class Media {
 public:
  virtual ~Media() = default;
  // A paused player for the file (asset, item and player in one); null when it cannot be made.
  virtual VideoPlayerRef makePlayer(const std::string& path) = 0;
  // Calls the handler at every status change, on any thread (hop to the main loop).
  virtual ObserverId observeStatus(const VideoPlayerRef& player, PlayerStatusHandler handler) = 0;
  virtual void removeStatusObserver(const VideoPlayerRef& player, ObserverId id) = 0;
  // Adds a player layer (resize gravity, clear background) to the host view's layer. False when
  // the host has no layer.
  virtual bool addPlayerLayer(View& host, const VideoPlayerRef& player, const Rect& frame) = 0;
};

}  // namespace orvane::platform

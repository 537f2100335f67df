#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Sim/SimTrace.h"
#include "Platform/Sim/SimWindows.h"
#include "Platform/Media.h"
#include "Platform/Windows.h"

namespace orvane::sim {

class SimVideoPlayer final : public platform::VideoPlayer {
 public:
  explicit SimVideoPlayer(std::string path) : path_(std::move(path)) {}
  platform::PlayerStatus status() const override { return status_.load(); }
  const std::string& path() const { return path_; }

 private:
  friend class SimMedia;
  std::string path_;
  std::atomic<platform::PlayerStatus> status_{platform::PlayerStatus::Unknown};
};

// Paused video players whose status the test sets. Status changes reach the observers from
// another thread, as they do on the real system.
class SimMedia final : public platform::Media {
 public:
  SimMedia(SimWindows& windows, SimTrace& trace);
  ~SimMedia() override;
  SimMedia(const SimMedia&) = delete;
  SimMedia& operator=(const SimMedia&) = delete;

  platform::VideoPlayerRef makePlayer(const std::string& path) override;
  platform::ObserverId observeStatus(const platform::VideoPlayerRef& player,
                                     platform::PlayerStatusHandler handler) override;
  void removeStatusObserver(const platform::VideoPlayerRef& player, platform::ObserverId id) override;
  bool addPlayerLayer(platform::View& host, const platform::VideoPlayerRef& player,
                      const platform::Rect& frame) override;

  // Sets the player's status and, when `deliver`, calls its observers on another thread
  // before returning (their hops to the main loop run at the next runReady/advance).
  void setStatus(const platform::VideoPlayerRef& player, platform::PlayerStatus status, bool deliver = true);
  // Calls the observers of this player on another thread without changing the status.
  void deliverStatus(const platform::VideoPlayerRef& player);

  // The players made so far, oldest first.
  std::vector<std::shared_ptr<SimVideoPlayer>> players() const;
  // Status observations not yet removed (all players, or one).
  std::size_t liveObserverCount() const;
  std::size_t liveObserverCount(const platform::VideoPlayerRef& player) const;

 private:
  struct Observation {
    platform::ObserverId id;
    const platform::VideoPlayer* identity;
    platform::PlayerStatusHandler handler;
  };

  SimWindows& windows_;
  SimTrace& trace_;
  mutable std::mutex mutex_;
  std::vector<Observation> observations_;
  std::vector<std::shared_ptr<SimVideoPlayer>> players_;
  platform::ObserverId nextId_ = 1;
};

}  // namespace orvane::sim

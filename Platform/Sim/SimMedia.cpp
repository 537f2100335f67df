/*
 * Simulates video players whose status a test sets directly. makePlayer keeps every player it
 * makes, and observeStatus stores handlers keyed by the player's raw pointer, so removal and
 * delivery match on that identity. setStatus stores the status, refreshes the displays' EDR state
 * and, when asked, calls deliverStatus. deliverStatus copies the matching handlers and calls them
 * on a new thread that is joined before it returns. One mutex guards the observer and player
 * lists.
 */
#include "Platform/Sim/SimMedia.h"

#include <thread>

namespace orvane::sim {

SimMedia::SimMedia(SimWindows& windows, SimTrace& trace) : windows_(windows), trace_(trace) {}

SimMedia::~SimMedia() = default;

platform::VideoPlayerRef SimMedia::makePlayer(const std::string& path) {
  trace_.record("media.player");
  auto player = std::make_shared<SimVideoPlayer>(path);
  std::lock_guard lock(mutex_);
  players_.push_back(player);
  return player;
}

platform::ObserverId SimMedia::observeStatus(const platform::VideoPlayerRef& player,
                                             platform::PlayerStatusHandler handler) {
  trace_.record("media.observe");
  std::lock_guard lock(mutex_);
  const auto id = nextId_++;
  // Only the raw pointer is stored, so an observation does not keep the player alive.
  observations_.push_back({id, player.get(), std::move(handler)});
  return id;
}

void SimMedia::removeStatusObserver(const platform::VideoPlayerRef& player, platform::ObserverId id) {
  trace_.record("media.unobserve");
  std::lock_guard lock(mutex_);
  std::erase_if(observations_,
                [&](const Observation& o) { return o.id == id && o.identity == player.get(); });
}

bool SimMedia::addPlayerLayer(platform::View& host, const platform::VideoPlayerRef& player,
                              const platform::Rect& frame) {
  trace_.record("media.layer");
  auto* view = dynamic_cast<SimView*>(&host);
  // Only a SimView that has a layer can host a player layer, and a null player is refused.
  if (view == nullptr || !view->hasLayer() || !player) return false;
  view->players_.push_back({player, frame});
  windows_.displays().refreshEdr();
  return true;
}

void SimMedia::setStatus(const platform::VideoPlayerRef& player, platform::PlayerStatus status,
                         bool deliver) {
  auto* sim = dynamic_cast<SimVideoPlayer*>(player.get());
  if (sim == nullptr) return;
  sim->status_.store(status);
  windows_.displays().refreshEdr();
  if (deliver) deliverStatus(player);
}

void SimMedia::deliverStatus(const platform::VideoPlayerRef& player) {
  std::vector<platform::PlayerStatusHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& o : observations_) {
      if (o.identity == player.get()) handlers.push_back(o.handler);
    }
  }
  if (handlers.empty()) return;
  // Handlers are called outside the lock, so a handler may add or remove observers. Joining keeps
  // the by-reference captures valid until every handler has returned.
  std::thread([&] {
    for (auto& h : handlers) h(player);
  }).join();
}

std::vector<std::shared_ptr<SimVideoPlayer>> SimMedia::players() const {
  std::lock_guard lock(mutex_);
  return players_;
}

std::size_t SimMedia::liveObserverCount() const {
  std::lock_guard lock(mutex_);
  return observations_.size();
}

std::size_t SimMedia::liveObserverCount(const platform::VideoPlayerRef& player) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& o : observations_) n += o.identity == player.get() ? 1 : 0;
  return n;
}

}  // namespace orvane::sim

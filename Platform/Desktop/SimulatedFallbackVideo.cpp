/*
 * Supplies the simulated fallback video: a bundle wrapper that maps resource "hdr_black" of type
 * "mov" to kPath, a StandIn player made only for that path, and a table of status observers.
 * makePlayer posts a task that marks the player ReadyToPlay and calls the observers registered for
 * it. A caller must therefore observe within the same main-loop turn as making the player to hear
 * the change. addPlayerLayer presents one over-bright pixel in an extended-range layer in place of
 * video frames.
 */
#include "Platform/Desktop/SimulatedFallbackVideo.h"

#include <vector>

namespace orvane::platform::desktop {

// Carries only a status, Unknown until becomeReady runs.
class SimulatedFallbackVideo::StandIn final : public VideoPlayer {
 public:
  PlayerStatus status() const override { return status_; }
  void setStatus(PlayerStatus status) { status_ = status; }

 private:
  PlayerStatus status_ = PlayerStatus::Unknown;
};

class SimulatedFallbackVideo::BundleWithVideo final : public Bundle {
 public:
  explicit BundleWithVideo(const Bundle& bundle) : bundle_(bundle) {}
  std::string bundlePath() const override { return bundle_.bundlePath(); }
  std::optional<std::string> infoString(std::string_view key) const override { return bundle_.infoString(key); }
  std::optional<std::string> resourcePath(std::string_view name, std::string_view extension) const override {
    // Only this exact name and extension pair is redirected; every other lookup goes to the
    // wrapped bundle, which must outlive this wrapper.
    if (name == "hdr_black" && extension == "mov") return std::string(kPath);
    return bundle_.resourcePath(name, extension);
  }

 private:
  const Bundle& bundle_;
};

SimulatedFallbackVideo::SimulatedFallbackVideo(MainLoop& main, Gpu& gpu, const Bundle& bundle)
    : main_(main), gpu_(gpu), bundle_(std::make_unique<BundleWithVideo>(bundle)) {}

SimulatedFallbackVideo::~SimulatedFallbackVideo() = default;

Bundle& SimulatedFallbackVideo::bundle() {
  return *bundle_;
}

VideoPlayerRef SimulatedFallbackVideo::makePlayer(const std::string& path) {
  // Any path other than kPath gets no player.
  if (path != kPath) return nullptr;
  auto player = std::make_shared<StandIn>();
  // Loaded once the main loop turns, after whoever made it has started observing it.
  main_.post([this, alive = lifetime_.token(), weak = std::weak_ptr<StandIn>(player)] {
    if (!alive) return;
    if (auto made = weak.lock()) becomeReady(made);
  });
  return player;
}

void SimulatedFallbackVideo::becomeReady(const std::shared_ptr<StandIn>& player) {
  player->setStatus(PlayerStatus::ReadyToPlay);
  // Handlers are copied first, so one that adds or removes observers does not disturb the map
  // iteration.
  std::vector<PlayerStatusHandler> handlers;
  for (const auto& [id, observer] : observers_)
    if (observer.player == player.get()) handlers.push_back(observer.handler);
  for (const auto& handler : handlers) handler(player);
}

ObserverId SimulatedFallbackVideo::observeStatus(const VideoPlayerRef& player, PlayerStatusHandler handler) {
  // 0 signals refusal for a null player; real ids start at 1.
  if (!player) return 0;
  const ObserverId id = nextId_++;
  observers_.emplace(id, Observer{player.get(), std::move(handler)});
  return id;
}

void SimulatedFallbackVideo::removeStatusObserver(const VideoPlayerRef& player, ObserverId id) {
  const auto it = observers_.find(id);
  // The id must belong to this player: a mismatched pair leaves the observer registered.
  if (it != observers_.end() && it->second.player == player.get()) observers_.erase(it);
}

bool SimulatedFallbackVideo::addPlayerLayer(View& host, const VideoPlayerRef& player, const Rect& frame) {
  // Refuses hosts without a layer and any player not made here.
  if (!host.hasLayer() || dynamic_cast<const StandIn*>(player.get()) == nullptr) return false;
  // The paused frame: brighter than white in an extended-range layer, shown as the trigger
  // windows' own layer is (soft light over what lies beneath).
  auto layer = gpu_.makeLayerView(frame);
  LayerConfig config;
  config.wantsExtendedDynamicRangeContent = true;
  config.pixelFormat = kPixelFormatRGBA16Float;
  config.colorSpace = "kCGColorSpaceExtendedLinearSRGB";
  config.opaque = false;
  config.compositingFilter = "softLightBlendMode";
  layer->configureLayer(config);
  // The content is one flat colour, so a 1×1 drawable holds it.
  layer->setDrawableSize({1, 1});
  host.addSubview(layer);
  // Components of 1.6 exceed 1.0, which the RGBA16Float format set above can hold; the result
  // reports whether presenting succeeded.
  return layer->presentClear({1.6, 1.6, 1.6, 1.0});
}

}  // namespace orvane::platform::desktop

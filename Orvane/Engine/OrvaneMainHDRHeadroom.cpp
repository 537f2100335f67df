// The trigger windows that make a display open its extended-range headroom.
#include <cstdio>

#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/ScreenExtensions.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

namespace {

// The platform's rectangle text: "{{x, y}, {w, h}}".
std::string rectangleText(const platform::Rect& r) {
  // %.15g keeps up to 15 significant digits and drops trailing zeros, so a frame of {0, 0, 1512.5,
  // 982} prints as {{0, 0}, {1512.5, 982}}.
  char text[160];
  std::snprintf(text, sizeof text, "{{%.15g, %.15g}, {%.15g, %.15g}}", r.x, r.y, r.width, r.height);
  return text;
}

// Gives 0 both when the window has no screen and when the screen has no display ID; it only feeds
// log lines.
platform::DisplayId screenDisplayId(const platform::Window& window) {
  auto screen = window.screen();
  return screen ? screen->displayId().value_or(0) : 0;
}

}  // namespace

// Shows a tiny click-through window in the screen's top-right corner, with a side of 1 point for
// the GPU trigger or 5 points for the fallback video. For example, a screen frame ending at maxX
// 1512 and maxY 982 with side 1 gives a frame of {1511, 981, 1, 1}.
void OrvaneMain::requestHDRHeadroom(const platform::ScreenRef& screen) {
  const bool fallback = useWhiteFallback().get();
  const double side = fallback ? 5.0 : 1.0;
  const platform::Rect screenFrame = screen->frame();
  const platform::Rect frame{screenFrame.maxX() - side, screenFrame.maxY() - side, side, side};

  // Made at the origin and moved to the corner by the setFrame call below.
  auto floater = FloaterWindow::make(platform_.windows, {0, 0, side, side});
  if (!floater) return;
  platform::Window& window = floater->window();
  auto props = window.props();
  props.backgroundColor = platform::Rgba::clear();
  props.hasShadow = false;
  props.opaque = false;
  props.ignoresMouseEvents = true;
  // The window shows on every Space, stays put, is left out of window cycling and may sit beside
  // full-screen apps.
  props.collectionBehavior = platform::kCollectionCanJoinAllSpaces | platform::kCollectionStationary |
                             platform::kCollectionIgnoresCycle | platform::kCollectionFullScreenAuxiliary;
  props.level = 1000;
  props.canHide = false;
  props.hidesOnDeactivate = false;
  window.setProps(props);
  window.setFrame(frame, true);

  const auto id = screen->displayId();
  if (!id) {
    technicalLogError("HDR headroom skipped, no display ID for", loggedName(screen->localizedName()));
    return;
  }

  // An earlier trigger window for the same display is taken out of the map and closed before the
  // new one is stored, so each display keeps at most one.
  if (auto old = hdrVideoWindows_.extract(*id)) closeTriggerWindow(*old.mapped());

  window.setIdentifier("orvane-hdr-" + std::to_string(*id));
  hdrVideoWindows_[*id] = floater;
  // videoState then moves on to kMetalStarted, or to one of the fallback video states.
  floater->videoState = FloaterWindow::kStoredAndFront;
  window.orderFrontRegardless();

  const double headroom = boostHeadroom(*screen);
  char edr[320];
  std::snprintf(edr, sizeof edr,
                "edr current=%.3f potential=%.3f reference=%.3f headroom=%.3f requestedGamma=%.3f frame=%s",
                screen->edrCurrent(), screen->edrPotential(), screen->edrReference(), headroom, headroom + 1,
                rectangleText(window.frame()).c_str());
  technicalLog("HDR headroom requested display=" + std::to_string(*id) + " \"" +
                   loggedName(screen->localizedName(), true) +
                   "\" mode=" + (fallback ? "fallback-video" : "metal"),
               std::string(edr));

  // On the GPU path a 1x1 trigger view becomes the content, is drawn once and then starts
  // rendering.
  if (!fallback) {
    auto trigger = OrvaneEDRTriggerView::make(platform_, {0, 0, 1, 1});
    floater->triggerView = trigger;
    window.setContentView(trigger->view());
    // Brought to the front again now that the content view is in place, and drawn before rendering
    // starts.
    window.orderFrontRegardless();
    window.displayIfNeeded();
    trigger->startRendering();
    floater->videoState = FloaterWindow::kMetalStarted;
  } else {
    attachFallbackVideo(*floater);
  }
}

// Each early exit marks the window kVideoNotAttached and logs why. A layer failure after the
// player is attached leaves the state at kPlayerAttached.
void OrvaneMain::attachFallbackVideo(FloaterWindow& floater) {
  const auto path = platform_.bundle.resourcePath("hdr_black", "mov");
  if (!path) {
    floater.videoState = FloaterWindow::kVideoNotAttached;
    technicalLogError("HDR fallback video missing from the app bundle");
    return;
  }
  auto content = floater.window().contentView();
  if (!content) {
    floater.videoState = FloaterWindow::kVideoNotAttached;
    technicalLogError("HDR fallback video has no content view");
    return;
  }
  auto player = platform_.media.makePlayer(*path);
  if (!player) {
    floater.videoState = FloaterWindow::kVideoNotAttached;
    technicalLogError("HDR fallback video could not be loaded");
    return;
  }
  // The player is stored and observed before the layer is set up, so its status is still reported
  // if the layer step below gives up.
  floater.hdrPlayer = player;
  floater.videoState = FloaterWindow::kPlayerAttached;
  observeFallbackVideo(floater);

  content->setWantsLayer(true);
  if (!content->hasLayer()) {
    technicalLogError("HDR fallback video layer was not created");
    return;
  }
  platform::LayerStyle style = content->layerStyle();
  style.backgroundColor = platform::Rgba::clear();
  style.opaque = false;
  content->setLayerStyle(style);

  // Empty bounds fall back to the window's own size at the origin; a 5x5 window gives {0, 0, 5,
  // 5}.
  platform::Rect bounds = content->bounds();
  if (bounds.isEmpty()) {
    const platform::Rect windowFrame = floater.window().frame();
    bounds = {0, 0, windowFrame.width, windowFrame.height};
  }
  // The player is never told to play: a paused HDR frame is enough to ask for extended range.
  platform_.media.addPlayerLayer(*content, player, bounds);
  technicalLog("HDR fallback video attached display=" + std::to_string(screenDisplayId(floater.window())),
               "bounds=" + rectangleText(bounds) + " paused=true");
}

// The observation handle is kept on the window, so its life follows that window. A status that
// arrives after the engine is gone finds the weak pointer empty and does nothing.
void OrvaneMain::observeFallbackVideo(FloaterWindow& floater) {
  // Status changes may come on any thread: hop to the main loop, holding the engine weakly.
  std::weak_ptr<OrvaneMain> weak = weak_from_this();
  platform::MainLoop& main = platform_.main;
  floater.hdrPlayerObservation =
      platform_.media.observeStatus(floater.hdrPlayer, [weak, &main](platform::VideoPlayerRef player) {
        main.post([weak, player = std::move(player)] {
          if (auto engine = weak.lock()) engine->fallbackVideoStatusChanged(player);
        });
      });
}

// Finds the window whose player matches by walking all trigger windows and taking the first match.
void OrvaneMain::fallbackVideoStatusChanged(const platform::VideoPlayerRef& player) {
  if (!player) return;
  FloaterWindow* owner = nullptr;
  for (const auto& [id, floater] : hdrVideoWindows_) {
    if (floater->hdrPlayer == player) {
      owner = floater.get();
      break;
    }
  }
  // A status that raced with the window's teardown finds no window: report it as display 0.
  const platform::DisplayId id = owner != nullptr ? screenDisplayId(owner->window()) : 0;
  switch (player->status()) {
    case platform::PlayerStatus::Failed:
      if (owner != nullptr) owner->videoState = FloaterWindow::kPlayerFailed;
      technicalLogError("HDR fallback video failed display=" + std::to_string(id) +
                        " status=" + std::to_string(static_cast<int>(platform::PlayerStatus::Failed)));
      break;
    case platform::PlayerStatus::ReadyToPlay:
      if (owner != nullptr) owner->videoState = FloaterWindow::kPlayerReady;
      technicalLog("HDR fallback video ready display=" + std::to_string(id));
      break;
    // Unknown changes neither the state nor the log.
    case platform::PlayerStatus::Unknown:
      break;
  }
}

}  // namespace orvane

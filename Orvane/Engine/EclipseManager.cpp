/*
 * Turns eclipse mode on and off by covering each screen with a borderless overlay window and
 * keeping the stored preference in step. The overlay takes its properties from overlayWindowProps
 * with black and 0.25. toggleEclipseMode decides from whether overlay windows exist, not from the
 * stored preference. Enabling stops the engine's boost and sets the engine state quietly;
 * disabling closes and drops the windows and sets the state to off.
 */
#include "Orvane/Engine/EclipseManager.h"

#include "Orvane/Engine/OverlayWindow.h"
#include "Orvane/Engine/PreferenceKeys.h"

namespace orvane {

EclipseManager::EclipseManager(const platform::Platform& platform, Engine& engine)
    : platform_(platform), engine_(engine) {
  // Each construction starts with the preference cleared, since no overlays exist yet.
  setEclipseEnabled(false);
}

EclipseManager::~EclipseManager() = default;

bool EclipseManager::eclipseEnabled() const {
  return preference_keys::eclipseEnabled.in(platform_.preferences.standard()).get();
}

void EclipseManager::setEclipseEnabled(bool enabled) {
  preference_keys::eclipseEnabled.in(platform_.preferences.standard()).set(enabled);
}

void EclipseManager::toggleEclipseMode() {
  preference_keys::hasEnabledEclipseOnce.in(platform_.preferences.standard()).set(true);
  // No windows means the mode is off; if every overlay fails to be created the list stays empty,
  // so the next toggle enables again.
  if (eclipseWindows_.empty()) {
    engine_.stopBoost();
    enableEclipseMode();
    setEclipseEnabled(true);
  } else {
    disableEclipseMode();
    setEclipseEnabled(false);
  }
}

void EclipseManager::enableEclipseMode() {
  engine_.setStateQuietly(OrvaneState::eclipseMode);
  for (const auto& screen : platform_.screens.screens()) {
    if (auto window = makeOverlay(screen)) {
      window->makeKeyAndOrderFront();
      eclipseWindows_.push_back(std::move(window));
    }
  }
}

void EclipseManager::disableEclipseMode() {
  for (const auto& window : eclipseWindows_) closeOwnedWindow(*window);
  setEclipseEnabled(false);
  engine_.setStateQuietly(OrvaneState::off);
  // Cleared only after closing, so the windows stay referenced while closeOwnedWindow runs.
  eclipseWindows_.clear();
}

void EclipseManager::rebuild() {
  disableEclipseMode();
  enableEclipseMode();
  // disableEclipseMode cleared the preference, so it is set again once the new overlays exist.
  setEclipseEnabled(true);
}

platform::WindowRef EclipseManager::makeOverlay(const platform::ScreenRef& screen) {
  const platform::Rect frame = screen->frame();
  platform::WindowInit init;
  init.contentRect = {0, 0, frame.width, frame.height};
  init.styleMask = platform::kStyleMaskBorderless;
  init.deferred = false;
  init.screen = screen;
  auto window = platform_.windows.createWindow(init);
  if (!window) return nullptr;

  auto props = overlayWindowProps(window->props(), platform::Rgba::black(), 0.25);
  props.releasedWhenClosed = true;
  window->setProps(props);
  if (auto content = window->contentView()) content->setWantsLayer(true);
  return window;
}

}  // namespace orvane

// Following the boosted displays' brightness: the change log, the EDR check, the sync across
// displays, the indicator, and the "regularBrightnessUpdated" report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Orvane/Engine/CoreDisplayStuff.h"
#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/OverlayWindow.h"
#include "Orvane/Engine/PopupBrightnessOverlayView_Quorrel.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Engine/ScreenExtensions.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

namespace names = notification_names;

namespace {

constexpr float kChangeThreshold = 0.025f;
constexpr float kSyncHysteresis = 0.05f;
constexpr float kIndicatorShowAbove = 0.68f;
constexpr double kIndicatorSide = 36;
constexpr double kIndicatorBottom = 100;
constexpr platform::Ticks kIndicatorVisible = std::chrono::seconds(1);

bool contains(const std::vector<platform::ScreenRef>& screens, const platform::ScreenRef& screen) {
  return std::find(screens.begin(), screens.end(), screen) != screens.end();
}

}  // namespace

float OrvaneMain::lastBrightness(DisplayId id) const {
  // A display never seen counts as at full level.
  const auto it = lastDisplayBrightnesses_.find(std::to_string(id));
  return it == lastDisplayBrightnesses_.end() ? 1.0f : it->second;
}

void OrvaneMain::handleBrightnessChange() {
  const CoreDisplayStuff brightness(platform_.brightness);
  // A copy: the EDR check may take displays out of the boost while we go.
  const std::vector<platform::ScreenRef> boosted = foundCompatibleDisplays_;
  for (const auto& screen : boosted) {
    const DisplayId id = screen->displayId().value_or(0);
    if (!screenForDisplayID(platform_.screens, id)) {
      // A display that is gone has no level to read (it would read as 0): nothing is recorded,
      // and it starts unseen when it comes back.
      lastDisplayBrightnesses_.erase(std::to_string(id));
      continue;
    }
    const auto level = static_cast<float>(brightness.getBrightness(id));
    const float last = lastBrightness(id);
    if (std::fabs(last - level) > kChangeThreshold) {
      char line[96];
      std::snprintf(line, sizeof line, "brightness changed display=%u level=%.3f", static_cast<unsigned>(id),
                    static_cast<double>(level));
      technicalLog(std::string_view(line));
      if (orvaneState_ == OrvaneState::on) {
        verifyEDRStillActive();
        if (preference_keys::syncBrightness.in(standardDefaults()).get()) synchroniseBrightness();
      }
      updateIndicator(id);
      platform_.center.post(std::string(names::regularBrightnessUpdated), {},
                            {{std::string(names::brightnessKey), level}});
    }
    lastDisplayBrightnesses_[std::to_string(id)] = level;
  }
}

void OrvaneMain::synchroniseBrightness() {
  const CoreDisplayStuff brightness(platform_.brightness);
  float target = -1;
  // The last display in the list that moved clearly sets the level for all.
  for (const auto& screen : foundCompatibleDisplays_) {
    const DisplayId id = screen->displayId().value_or(0);
    if (!screenForDisplayID(platform_.screens, id)) continue;  // gone: it sets no level
    const float last = lastBrightness(id);
    const auto level = static_cast<float>(brightness.getBrightness(id));
    if (level > 0 && std::fabs(level - last) > kSyncHysteresis) target = level;
  }
  if (target < 0) return;
  target = std::min(target, 1.0f);

  const auto screens = platform_.screens.screens();
  if (screens.size() < 2) return;
  for (const auto& screen : screens) {
    if (contains(foundCompatibleDisplays_, screen)) {
      applySyncedBrightness(screen, target);
    } else {
      syncGammaBrightness(screen, target);
    }
  }
}

void OrvaneMain::applySyncedBrightness(const platform::ScreenRef& screen, float level) {
  const DisplayId id = screen->displayId().value_or(0);
  if (foundCompatibleDisplays_.size() >= 2) {
    CoreDisplayStuff(platform_.brightness).setBrightness(id, static_cast<double>(level));
  }
  // Recorded either way, so the level set here is not taken for a user's change later.
  lastDisplayBrightnesses_[std::to_string(id)] = level;
}

void OrvaneMain::syncGammaBrightness(const platform::ScreenRef& screen, float level) {
  const auto id = screen->displayId();
  if (!id) return;
  const auto record = std::find_if(allDisplays_.begin(), allDisplays_.end(),
                                   [&](const OrvaneMonitor& m) { return m.screenId == *id; });
  if (record == allDisplays_.end()) return;
  // Never trust a count beyond the tables actually held.
  const std::size_t n =
      std::min<std::size_t>({record->defaultGammaTableSampleCount, record->defaultGammaTableRed.size(),
                             record->defaultGammaTableGreen.size(), record->defaultGammaTableBlue.size()});
  if (n == 0) return;
  auto scaled = [&](const std::vector<float>& table) {
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::min(level * table[i], 1.0f);
    return out;
  };
  const auto red = scaled(record->defaultGammaTableRed);
  const auto green = scaled(record->defaultGammaTableGreen);
  const auto blue = scaled(record->defaultGammaTableBlue);
  // A failed write leaves the display as it was; nothing more to do about it here.
  if (platform_.displays.setTransfer(*id, static_cast<std::uint32_t>(n), red, green, blue).ok()) {
    displaysWithChangedTables_.insert(*id);
  }
}

void OrvaneMain::makeIndicatorWindow(const platform::ScreenRef& screen) {
  const platform::Rect frame = screen->frame();
  platform::WindowInit init;
  init.contentRect = {(frame.width - kIndicatorSide) / 2, kIndicatorBottom, kIndicatorSide, kIndicatorSide};
  init.styleMask = platform::kStyleMaskBorderless;
  init.deferred = false;
  init.screen = screen;
  auto window = platform_.windows.createWindow(init);
  if (!window) return;

  const auto props = overlayWindowProps(window->props(), platform::Rgba::clear(), 1.0);
  window->setProps(props);
  if (auto content = window->contentView()) content->setWantsLayer(true);

  auto popup = PopupBrightnessOverlayView_Quorrel::make(platform_.windows, platform_.main,
                                                        {0, 0, kIndicatorSide, kIndicatorSide});
  if (const auto id = screen->displayId()) {
    if (auto old = quorrelUIWindows_.extract(*id)) closeOwnedWindow(*old.mapped());
    window->setIdentifier("orvane-ui-" + std::to_string(*id));
    quorrelUIWindows_[*id] = window;
    indicatorViews_[*id] = popup;
    window->makeKeyAndOrderFront();
  }
  window->setContentView(popup->view());
}

std::shared_ptr<PopupBrightnessOverlayView_Quorrel> OrvaneMain::indicatorView(DisplayId id) const {
  const auto it = indicatorViews_.find(id);
  return it == indicatorViews_.end() ? nullptr : it->second;
}

void OrvaneMain::updateIndicator(DisplayId id) {
  const CoreDisplayStuff brightness(platform_.brightness);
  for (const auto& [key, window] : quorrelUIWindows_) {
    const auto screen = window->screen();
    const DisplayId windowDisplay = screen ? screen->displayId().value_or(0) : 0;
    if (windowDisplay != id) continue;

    const auto level = static_cast<float>(brightness.getBrightness(id));
    const auto gamma = gammaStates_.find(id);
    const bool boosted = gamma != gammaStates_.end() && gamma->second.appliedFactor > 1.0f;
    if (preference_keys::hideOrvaneIndicator.in(standardDefaults()).get()) continue;
    const auto popup = indicatorView(key);
    if (!popup) continue;
    // Dim displays get little from the boost: no need to show it there.
    if (level > kIndicatorShowAbove && boosted) {
      popup->showThenFade(kIndicatorVisible);
    } else {
      popup->fadeOutPopup();
    }
  }
}

}  // namespace orvane

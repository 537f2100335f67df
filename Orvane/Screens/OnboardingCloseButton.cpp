/*
 * Stores both onboarding "seen" flags; the close button additionally registers the engine's
 * observers before closing the hosting window.
 */
#include "Orvane/Screens/OnboardingCloseButton.h"

#include "Orvane/Engine/PreferenceKeys.h"

namespace orvane {

void OnboardingCloseButton::markSeen(platform::Preferences& defaults) {
  preference_keys::seenOnboarding.in(defaults).set(true);
  preference_keys::seenV2Onboarding.in(defaults).set(true);
}

void OnboardingCloseButton::close(platform::Preferences& defaults, EngineRequests& engine,
                                  const HostingWindow& window) {
  markSeen(defaults);
  engine.registerObservers();
  window.close();
}

}  // namespace orvane

#pragma once

#include "Orvane/Screens/EngineRequests.h"
#include "Orvane/Screens/HostingWindow.h"
#include "Platform/Preferences.h"

namespace orvane {

// The top row of both onboarding windows: the close button and the small title. Only the
// button acts.
struct OnboardingCloseButton {
  // Every way out of an onboarding window stores both "seen" flags, so that neither window
  // opens again at the next launch.
  static void markSeen(platform::Preferences& defaults);
  // The close button: the flags, then the engine's observers (the user may leave before the
  // lift-off and still expects the menu and the keys to work), then the window.
  static void close(platform::Preferences& defaults, EngineRequests& engine, const HostingWindow& window);
};

}  // namespace orvane

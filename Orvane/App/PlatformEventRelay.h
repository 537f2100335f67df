#pragma once

#include <memory>

#include "Orvane/Engine/OrvaneMain.h"
#include "Platform/Observation.h"
#include "Platform/Platform.h"

namespace orvane {

// Turns the platform's events into the application's notification names: the one place that
// does so (the application delegate takes it over with the shell). A change of screen
// parameters posts "applicationDidChangeScreenParameters" on the default centre, then asks the
// engine to follow the brightness. Stops when destroyed; holds the engine weakly.
class PlatformEventRelay {
 public:
  PlatformEventRelay(const platform::Platform& platform, std::weak_ptr<OrvaneMain> engine);
  PlatformEventRelay(const PlatformEventRelay&) = delete;
  PlatformEventRelay& operator=(const PlatformEventRelay&) = delete;

 private:
  platform::Observation screenParameters_;
};

}  // namespace orvane

/*
 * Passes each request on to the engine only while the engine still exists; otherwise the call does
 * nothing.
 */
#include "Orvane/Screens/EngineRequests.h"

#include "Orvane/Engine/OrvaneMain.h"

namespace orvane {

void OrvaneMainRequests::requestEnable(bool onboarding) {
  if (const auto engine = engine_.lock()) engine->requestEnable(onboarding);
}

void OrvaneMainRequests::registerObservers() {
  if (const auto engine = engine_.lock()) engine->registerObservers();
}

}  // namespace orvane

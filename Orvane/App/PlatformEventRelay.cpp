/*
 * Holds one platform observation whose callback captures the centre by reference and the engine as
 * a weak pointer. Destroying the relay ends the subscription.
 */
#include "Orvane/App/PlatformEventRelay.h"

#include <string>

#include "Orvane/Engine/NotificationNames.h"

namespace orvane {

PlatformEventRelay::PlatformEventRelay(const platform::Platform& platform, std::weak_ptr<OrvaneMain> engine) {
  platform::NotificationCenter& center = platform.center;
  screenParameters_ = platform.screens.observeScreenParameters(
      [&center, engine = std::move(engine)](const platform::ScreenParametersChange&) {
        center.post(std::string(notification_names::applicationDidChangeScreenParameters));
        // lock() yields null once the engine is gone; the notification is still posted in that
        // case.
        if (auto main = engine.lock()) main->handleBrightnessChange();
      });
}

}  // namespace orvane

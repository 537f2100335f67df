#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvane {

class Analytics;
class OrvaneMetalView;
class ScreenViewFactory;

// What the shell's delegate is handed by whoever builds it, beyond the platform and the engine.
struct ShellSeams {
  // The process's extended-range view maker for the "Orvane" look; null: the look passes the
  // content through (a desktop without extended range).
  OrvaneMetalView* orvaneMetalView = nullptr;
  // Configures the analytics client with the project key, at its step of start-up, and returns
  // where usage events go; null (or unset): there is no client and events are dropped.
  std::function<Analytics*()> configureAnalytics{};
  // The install hit counter's base address (a setting); empty: no hit is sent.
  std::string hitCounterAddress{};
  // Makes the views of the screens; null: a placeholder of each screen's size stands in.
  ScreenViewFactory* screenViews = nullptr;
};

}  // namespace orvane

#pragma once

#include <functional>
#include <string_view>

namespace orvane {

class OrvaneMetalView;

// What the shell's delegate is handed by whoever builds it, beyond the platform and the engine.
struct ShellSeams {
  // The process's extended-range view maker for the "Orvane" look; null: the look passes the
  // content through (a desktop without extended range).
  OrvaneMetalView* orvaneMetalView = nullptr;
  // The system log (default level); unset: dropped.
  std::function<void(std::string_view line)> systemLog{};
  // Told the name of each delegate action whose window or service is not built yet
  // ("showSupport", "showPreferences", "showOnboarding", "showV2Onboarding",
  // "checkForUpdates", "quitOrvane"); unset: only recorded.
  std::function<void(std::string_view action)> laterAction{};
};

}  // namespace orvane

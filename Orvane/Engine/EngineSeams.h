#pragma once

#include <functional>

#include "Orvane/Engine/Analytics.h"
#include "Orvane/Engine/DebugReport.h"
#include "Orvane/Engine/HdrGate.h"

namespace orvane {

// What the engine needs from the subsystems above it, handed in by whoever builds it.
struct EngineSeams {
  // Usage events; null: dropped.
  Analytics* analytics = nullptr;
  // Whether the application starts at login (the shell's switch); unset reads as false.
  std::function<bool()> launchAtLoginEnabled{};
  // Where debug reports go (settings, never logged); empty: reports fail as not configured.
  ReportSettings report{};
  // How long a display waits for its extended range before the engine gives up and says so.
  platform::Ticks hdrGateDeadline = HdrGate::kDeadline;
};

}  // namespace orvane

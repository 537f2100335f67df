#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Displays.h"
#include "Platform/SystemInfo.h"

namespace orvane {

// What the engine records of one screen at every enable. Records are told apart by `id`, a
// fresh UUID for each record, not by the screen they describe.
struct OrvaneMonitor {
  // The transfer tables are read with room for this many samples per channel.
  static constexpr std::uint32_t kGammaTableCapacity = 256;

  std::string id;
  platform::DisplayId screenId = 0;  // 0 when the screen has no display number
  platform::Size resolution;         // physical size in mm, as the display reports it
  platform::Size physicalSize;
  double maxValue = 0.1;
  double maximumRefreshInterval = 0;
  platform::Size unitsPerInch;
  std::string name;
  bool HDRCapable = false;  // potential extended range above 2.0
  std::vector<float> defaultGammaTableRed;
  std::vector<float> defaultGammaTableGreen;
  std::vector<float> defaultGammaTableBlue;
  std::uint32_t defaultGammaTableSampleCount = 0;
  double currentMaxGamma = 1.0;

  // Reads the screen's facts and its current transfer tables (256 zeros each when the read
  // fails).
  static OrvaneMonitor make(const platform::Screen& screen, platform::DisplayConfig& displays,
                            platform::SystemInfo& system);

  friend bool operator==(const OrvaneMonitor& a, const OrvaneMonitor& b) { return a.id == b.id; }
};

}  // namespace orvane

template <>
struct std::hash<orvane::OrvaneMonitor> {
  std::size_t operator()(const orvane::OrvaneMonitor& m) const noexcept {
    return std::hash<std::string>{}(m.id);
  }
};

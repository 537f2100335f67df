#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "Platform/Displays.h"

namespace orvane {

// A display's neutral transfer tables, read right after its colour settings were restored, and
// the factor the engine last wrote on top of them (1 is neutral).
struct DisplayGammaState {
  static constexpr std::uint32_t kCapacity = 256;

  std::array<float, kCapacity> red{};
  std::array<float, kCapacity> green{};
  std::array<float, kCapacity> blue{};
  std::uint32_t sampleCount = 0;
  float appliedFactor = 1.0f;

  // The largest value of the three tables.
  float peak() const;
};

// The display's current tables as a neutral baseline: only when the read succeeds, reports at
// least 2 samples, and its peak is above 0 and at most 1.0 (a larger peak is already scaled).
std::optional<DisplayGammaState> readGammaBaseline(platform::DisplayConfig& displays, platform::DisplayId id);

}  // namespace orvane

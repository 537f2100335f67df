#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "Platform/Displays.h"

namespace orvane {

// A display's neutral transfer tables, read right after its colour settings were restored, and
// the factor the engine last wrote on top of them (1 is neutral).
struct DisplayGammaState {
  static constexpr std::uint32_t kCapacity = 256;

  struct Tables {
    std::array<float, kCapacity> red{};
    std::array<float, kCapacity> green{};
    std::array<float, kCapacity> blue{};
  };

  std::array<float, kCapacity> red{};
  std::array<float, kCapacity> green{};
  std::array<float, kCapacity> blue{};
  std::uint32_t sampleCount = 0;
  float appliedFactor = 1.0f;

  // The largest value of the three tables.
  float peak() const;
  // Every baseline sample times the factor. Not clamped: values above 1.0 are the boost.
  Tables scaledTables(float factor) const;
};

// How far a sample may stray from what was written before the table counts as replaced.
inline constexpr float kGammaDriftTolerance = 0.03f;

// Whether the display still shows the baseline times its applied factor, judged at one sample
// (a quarter of the way up the table, per channel). Tables too short to judge, or a read that
// fails, count as still applied: only a table seen to differ is replaced.
bool gammaStillApplied(const DisplayGammaState& state, platform::DisplayId id,
                       platform::DisplayConfig& displays);

// The displays among `ids` whose scaled tables were replaced behind the engine's back. A display
// without a state, or with a neutral factor, never counts.
std::set<platform::DisplayId> driftedDisplays(const std::set<platform::DisplayId>& ids,
                                              const std::map<platform::DisplayId, DisplayGammaState>& states,
                                              platform::DisplayConfig& displays);

// The display's current tables as a neutral baseline: only when the read succeeds, reports at
// least 2 samples, and its peak is above 0 and at most 1.0 (a larger peak is already scaled).
std::optional<DisplayGammaState> readGammaBaseline(platform::DisplayConfig& displays, platform::DisplayId id);

}  // namespace orvane

/*
 * Reads a display's transfer tables as a neutral baseline, scales them by a factor, and later
 * checks whether the display still shows the scaled tables. readGammaBaseline yields a state with
 * factor 1 and the reported sample count. driftedDisplays asks gammaStillApplied, for each display
 * whose factor is above 1, whether one probed entry per channel still matches the baseline times
 * that factor.
 */
#include "Orvane/Engine/DisplayGammaState.h"

#include <algorithm>
#include <cmath>

namespace orvane {

float DisplayGammaState::peak() const {
  float top = 0;
  // Scans all kCapacity entries of each table, including those beyond sampleCount.
  for (const auto* table : {&red, &green, &blue})
    top = std::max(top, *std::max_element(table->begin(), table->end()));
  return top;
}

DisplayGammaState::Tables DisplayGammaState::scaledTables(float factor) const {
  Tables out;
  for (std::size_t i = 0; i < kCapacity; ++i) {
    out.red[i] = red[i] * factor;
    out.green[i] = green[i] * factor;
    out.blue[i] = blue[i] * factor;
  }
  return out;
}

std::optional<DisplayGammaState> readGammaBaseline(platform::DisplayConfig& displays,
                                                   platform::DisplayId id) {
  DisplayGammaState state;
  std::uint32_t count = 0;
  const platform::TransferStatus status =
      displays.getTransfer(id, DisplayGammaState::kCapacity, state.red, state.green, state.blue, count);
  // A backend that reports more than it was given room for must not make us read past the tables.
  count = std::min(count, DisplayGammaState::kCapacity);
  const float peak = state.peak();
  // The peak checks reject all-zero tables and tables already boosted above 1.0; the negated
  // comparison also rejects a NaN peak.
  if (!status.ok() || count < 2 || !(peak > 0.0f) || peak > 1.0f) return std::nullopt;
  state.sampleCount = count;
  state.appliedFactor = 1.0f;
  return state;
}

}  // namespace orvane

namespace orvane {

bool gammaStillApplied(const DisplayGammaState& state, platform::DisplayId id,
                       platform::DisplayConfig& displays) {
  const std::uint32_t n = std::min(state.sampleCount, DisplayGammaState::kCapacity);
  // A state never filled from a baseline has sampleCount 0 and is treated as intact.
  if (n < 2) return true;
  DisplayGammaState::Tables current;
  std::uint32_t count = 0;
  const platform::TransferStatus status =
      displays.getTransfer(id, n, current.red, current.green, current.blue, count);
  if (!status.ok() || count < 2) return true;
  const std::uint32_t m = std::min(count, n);
  if (m < 4) return true;
  // For 256 samples the probe is entry 64; with fewer than 4 samples no probe is taken.
  const std::uint32_t i = m / 4;
  const DisplayGammaState::Tables expected = state.scaledTables(state.appliedFactor);
  return std::fabs(current.red[i] - expected.red[i]) < kGammaDriftTolerance &&
         std::fabs(current.green[i] - expected.green[i]) < kGammaDriftTolerance &&
         std::fabs(current.blue[i] - expected.blue[i]) < kGammaDriftTolerance;
}

std::set<platform::DisplayId> driftedDisplays(const std::set<platform::DisplayId>& ids,
                                              const std::map<platform::DisplayId, DisplayGammaState>& states,
                                              platform::DisplayConfig& displays) {
  std::set<platform::DisplayId> drifted;
  for (const platform::DisplayId id : ids) {
    const auto it = states.find(id);
    // Only boosted displays are checked; a factor of 1, or a NaN factor, is skipped.
    if (it == states.end() || !(it->second.appliedFactor > 1.0f)) continue;
    if (!gammaStillApplied(it->second, id, displays)) drifted.insert(id);
  }
  return drifted;
}

}  // namespace orvane

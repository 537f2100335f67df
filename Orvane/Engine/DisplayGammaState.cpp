#include "Orvane/Engine/DisplayGammaState.h"

#include <algorithm>

namespace orvane {

float DisplayGammaState::peak() const {
  float top = 0;
  for (const auto* table : {&red, &green, &blue})
    top = std::max(top, *std::max_element(table->begin(), table->end()));
  return top;
}

std::optional<DisplayGammaState> readGammaBaseline(platform::DisplayConfig& displays,
                                                   platform::DisplayId id) {
  DisplayGammaState state;
  std::uint32_t count = 0;
  const platform::CGError result =
      displays.getTransfer(id, DisplayGammaState::kCapacity, state.red, state.green, state.blue, count);
  // A backend that reports more than it was given room for must not make us read past the tables.
  count = std::min(count, DisplayGammaState::kCapacity);
  const float peak = state.peak();
  if (result != platform::kCGErrorSuccess || count < 2 || !(peak > 0.0f) || peak > 1.0f) return std::nullopt;
  state.sampleCount = count;
  state.appliedFactor = 1.0f;
  return state;
}

}  // namespace orvane

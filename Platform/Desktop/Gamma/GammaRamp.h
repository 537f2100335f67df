#pragma once

#include <cstdint>
#include <vector>

namespace orvane::platform::desktop {

// One gamma ramp as a gamma method reads and writes it: three channels of 16-bit samples.
struct GammaRamp {
  std::vector<std::uint16_t> red{};
  std::vector<std::uint16_t> green{};
  std::vector<std::uint16_t> blue{};

  std::size_t size() const { return red.size(); }
  friend bool operator==(const GammaRamp&, const GammaRamp&) = default;
};

}  // namespace orvane::platform::desktop

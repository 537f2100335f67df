#pragma once

#include <cstdint>
#include <optional>

#include "Platform/Desktop/GammaRamp.h"

namespace orvane::platform::desktop {

class XConnection;

// The gamma ramps of RandR CRTCs, read and written as they are. Main thread only.
class RandrGamma {
 public:
  explicit RandrGamma(XConnection& x) : x_(x) {}

  // Samples per channel; 0 for an unknown CRTC or one without gamma.
  int size(std::uint32_t crtc);
  std::optional<GammaRamp> read(std::uint32_t crtc);
  // False when the ramp does not fit the CRTC or the server refused it.
  bool write(std::uint32_t crtc, const GammaRamp& ramp);

 private:
  XConnection& x_;
};

}  // namespace orvane::platform::desktop

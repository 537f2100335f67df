#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Desktop/Gamma/GammaMethod.h"

namespace orvane::platform::desktop {

class XDisplayHandle;

// The gamma ramps of RandR CRTCs, read and written as they are. Main thread only.
class RandrGammaMethod final : public GammaMethod {
 public:
  explicit RandrGammaMethod(XDisplayHandle& x) : x_(x) {}

  // The connected outputs that show part of the desktop, with their CRTCs.
  std::vector<Output> outputs() override;
  std::optional<GammaRamp> read(std::uint32_t crtc) override;
  // False when the ramp does not fit the CRTC or the server refused it.
  bool write(std::uint32_t crtc, const GammaRamp& ramp) override;

  // Samples per channel; 0 for an unknown CRTC or one without gamma.
  int size(std::uint32_t crtc);

 private:
  XDisplayHandle& x_;
};

}  // namespace orvane::platform::desktop

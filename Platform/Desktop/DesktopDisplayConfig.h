#pragma once

#include <optional>

#include "Platform/Desktop/GammaLedger.h"
#include "Platform/Desktop/RandrGamma.h"
#include "Platform/Desktop/RandrOutputs.h"
#include "Platform/Displays.h"

namespace orvane::platform::desktop {

// Display services over X11 RandR: display ids are output ids, transfer tables are the CRTCs'
// gamma ramps. Ramps outlive the process on X11, so a restore (and the end of this object)
// puts back only the ramps Orvane wrote that still hold what Orvane wrote. A table above 1.0
// cannot be shown by a ramp and is refused, never clamped. Main thread only.
class DesktopDisplayConfig final : public DisplayConfig {
 public:
  explicit DesktopDisplayConfig(XConnection& x);
  ~DesktopDisplayConfig() override;
  DesktopDisplayConfig(const DesktopDisplayConfig&) = delete;
  DesktopDisplayConfig& operator=(const DesktopDisplayConfig&) = delete;

  bool isBuiltin(DisplayId id) const override;
  Size physicalSize(DisplayId id) const override;
  std::optional<DisplayMode> currentMode(DisplayId id) const override;
  // Reads the CRTC's ramp, resampled to `capacity` samples when it holds more.
  CGError getTransfer(DisplayId id, std::uint32_t capacity, std::span<float> red, std::span<float> green,
                      std::span<float> blue, std::uint32_t& sampleCount) override;
  // Interpolates the tables to the CRTC's ramp size and writes them. kCGErrorIllegalArgument for
  // an unknown display, fewer than two samples, or a value outside 0...1.
  CGError setTransfer(DisplayId id, std::uint32_t count, std::span<const float> red,
                      std::span<const float> green, std::span<const float> blue) override;
  // Puts back Orvane's own writes (see the class comment).
  void restoreColorSyncSettings() override;

  // Whether some CRTC holds a ramp Orvane wrote since the last restore.
  bool holdsWrites() const { return !ledger_.empty(); }

 private:
  std::optional<RandrOutput> output(DisplayId id) const;

  XConnection& x_;
  mutable RandrGamma gamma_;
  GammaLedger ledger_;
};

}  // namespace orvane::platform::desktop

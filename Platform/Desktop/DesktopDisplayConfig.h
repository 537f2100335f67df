#pragma once

#include <memory>
#include <optional>

#include "Platform/Desktop/Gamma/GammaLedger.h"
#include "Platform/Desktop/Gamma/GammaMethod.h"
#include "Platform/Desktop/X11/RandrOutputs.h"
#include "Platform/Displays.h"

namespace orvane::platform::desktop {

// Display services on the X11 desktop. Display ids are RandR output ids; the outputs' facts come
// from RandR, their transfer tables are the ramps of a gamma method. Ramps outlive the process,
// so a restore (and the end of this object) puts back, through the ledger, only the ramps Orvane
// wrote that still hold what Orvane wrote. A table above 1.0 cannot be shown by a ramp and is
// refused, never clamped. Main thread only.
class DesktopDisplayConfig final : public DisplayConfig {
 public:
  DesktopDisplayConfig(XDisplayHandle& x, std::unique_ptr<GammaMethod> gamma);
  ~DesktopDisplayConfig() override;
  DesktopDisplayConfig(const DesktopDisplayConfig&) = delete;
  DesktopDisplayConfig& operator=(const DesktopDisplayConfig&) = delete;

  bool isBuiltin(DisplayId id) const override;
  Size physicalSize(DisplayId id) const override;
  std::optional<DisplayMode> currentMode(DisplayId id) const override;
  // Reads the display's ramp, resampled to `capacity` samples when it holds more. `unknownDisplay`
  // when the method reaches no such display, `refused` when its ramp cannot be read.
  TransferStatus getTransfer(DisplayId id, std::uint32_t capacity, std::span<float> red, std::span<float> green,
                             std::span<float> blue, std::uint32_t& sampleCount) override;
  // Interpolates the tables to the ramp's size and writes them. `unsupportedTables` for fewer
  // than two samples or a value outside 0...1, `unknownDisplay` as above, `refused` when the
  // method could not read or write the ramp.
  TransferStatus setTransfer(DisplayId id, std::uint32_t count, std::span<const float> red,
                             std::span<const float> green, std::span<const float> blue) override;
  // Puts back Orvane's own writes (see the class comment).
  void restoreColorSyncSettings() override;

  // Whether some ramp holds what Orvane wrote since the last restore.
  bool holdsWrites() const { return !ledger_.empty(); }

 private:
  std::optional<RandrOutput> output(DisplayId id) const;
  // The ramp the gamma method reaches the display through.
  std::optional<std::uint32_t> rampOf(DisplayId id);

  XDisplayHandle& x_;
  std::unique_ptr<GammaMethod> gamma_;
  GammaLedger ledger_;
};

}  // namespace orvane::platform::desktop

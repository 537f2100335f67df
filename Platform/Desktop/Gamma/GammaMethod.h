#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Desktop/Gamma/GammaRamp.h"
#include "Platform/Geometry.h"

namespace orvane::platform::desktop {

// One way of reaching the displays' gamma ramps: X11 RandR here; a Wayland compositor's gamma
// control or DRM would each be another file beside this one, and one line where DesktopPlatform
// chooses the method. A method reads and writes ramps as they are. Which ramps a restore may put
// back is decided above every method (GammaLedger), and turning tables into ramps is
// DesktopDisplayConfig's. Main thread only.
class GammaMethod {
 public:
  // A display whose ramp the method reaches. Displays that mirror each other may share a ramp.
  struct Output {
    DisplayId display = 0;   // the platform's display id
    std::uint32_t ramp = 0;  // the method's own handle of the ramp (RandR: the CRTC)
  };

  virtual ~GammaMethod() = default;

  // The displays it reaches now; none without its server or extension.
  virtual std::vector<Output> outputs() = 0;
  // The ramp as it is now; nothing when it cannot be read.
  virtual std::optional<GammaRamp> read(std::uint32_t ramp) = 0;
  // False when the values do not fit the ramp or the system refused them.
  virtual bool write(std::uint32_t ramp, const GammaRamp& values) = 0;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Desktop/Gamma/GammaRamp.h"

namespace orvane::platform::desktop {

// What Orvane did to each ramp since the last restore, so that a restore puts back only
// Orvane's own changes: a night-light tool or a colour profile that wrote a ramp meanwhile
// keeps it. Ramps are named by their gamma method's handles (RandR: CRTCs).
class GammaLedger {
 public:
  // A write: the ramp held `before` just before it and holds `written` now. The ramp to go back
  // to stays the one from before Orvane's first write, unless someone else wrote in between:
  // then that one's ramp is what a restore returns to.
  void recordWrite(std::uint32_t ramp, const GammaRamp& before, const GammaRamp& written);

  // The ramps to put back, with the values each goes back to: those whose values (read through
  // `current`) still equal what Orvane wrote last. Forgets every ramp.
  std::vector<std::pair<std::uint32_t, GammaRamp>> takeRestores(
      const std::function<std::optional<GammaRamp>(std::uint32_t ramp)>& current);

  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    GammaRamp before;
    GammaRamp written;
  };
  std::map<std::uint32_t, Entry> entries_;
};

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/GammaMethod.h"

#include "Platform/Desktop/RandrGammaMethod.h"

namespace orvane::platform::desktop {

// Another method joins here, ahead of the ones it should win over. RandR is the last word: without
// the extension it reaches no display, and every table call then fails as for an unknown display.
std::unique_ptr<GammaMethod> selectGammaMethod(XConnection& x) {
  return std::make_unique<RandrGammaMethod>(x);
}

}  // namespace orvane::platform::desktop

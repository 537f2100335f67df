/*
 * Reads and writes the gamma ramps of RandR CRTCs through the display handle. read() and write()
 * both call size() first, so a closed display, a server without RandR or CRTC 0 stops them before
 * any gamma request is sent. Each request is followed by a sync whose result decides success, so a
 * server error comes back as nullopt or false.
 */
#include "Platform/Desktop/X11/RandrGammaMethod.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

#include "Platform/Desktop/X11/RandrOutputs.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"

namespace orvane::platform::desktop {

std::vector<GammaMethod::Output> RandrGammaMethod::outputs() {
  std::vector<Output> out;
  // Only each output's id and CRTC are kept.
  for (const auto& o : readRandrOutputs(x_)) out.push_back({o.id, o.crtc});
  return out;
}

int RandrGammaMethod::size(std::uint32_t crtc) {
  if (!x_.isOpen() || !x_.hasRandr() || crtc == 0) return 0;
  const int n = XRRGetCrtcGammaSize(x_.display(), crtc);
  // A failed sync and a negative count both give 0, which read() and write() take as no gamma.
  return x_.sync() ? std::max(n, 0) : 0;
}

std::optional<GammaRamp> RandrGammaMethod::read(std::uint32_t crtc) {
  const int n = size(crtc);
  if (n <= 0) return std::nullopt;
  std::unique_ptr<XRRCrtcGamma, decltype(&XRRFreeGamma)> gamma(XRRGetCrtcGamma(x_.display(), crtc), XRRFreeGamma);
  // A reply of another length than the size just asked for is refused, so each of the three copies
  // below reads exactly n entries.
  if (!x_.sync() || !gamma || gamma->size != n) return std::nullopt;
  const auto count = static_cast<std::size_t>(n);
  GammaRamp ramp;
  ramp.red.assign(gamma->red, gamma->red + count);
  ramp.green.assign(gamma->green, gamma->green + count);
  ramp.blue.assign(gamma->blue, gamma->blue + count);
  return ramp;
}

bool RandrGammaMethod::write(std::uint32_t crtc, const GammaRamp& ramp) {
  const int n = size(crtc);
  // All three channels must hold exactly the CRTC's sample count: a 256-entry ramp on a CRTC of
  // 1024 is refused, not scaled.
  if (n <= 0 || ramp.size() != static_cast<std::size_t>(n) || ramp.green.size() != ramp.size() ||
      ramp.blue.size() != ramp.size())
    return false;
  std::unique_ptr<XRRCrtcGamma, decltype(&XRRFreeGamma)> gamma(XRRAllocGamma(n), XRRFreeGamma);
  if (!gamma) return false;
  std::copy(ramp.red.begin(), ramp.red.end(), gamma->red);
  std::copy(ramp.green.begin(), ramp.green.end(), gamma->green);
  std::copy(ramp.blue.begin(), ramp.blue.end(), gamma->blue);
  XRRSetCrtcGamma(x_.display(), crtc, gamma.get());
  return x_.sync();
}

}  // namespace orvane::platform::desktop

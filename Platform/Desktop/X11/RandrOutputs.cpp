/*
 * Lists the outputs that are connected and drive a CRTC with a mode, and tells built-in panels
 * apart by the prefix of their connector name. The outputs come from the current screen resources.
 * Each one gets its place and size from its CRTC, its pixel size and refresh rate from the CRTC's
 * mode, and its physical size and primary flag from the output itself. Every X reply is held by a
 * unique_ptr with its own free function, so each early continue releases it.
 */
#include "Platform/Desktop/X11/RandrOutputs.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "Platform/Desktop/X11/XDisplayHandle.h"

namespace orvane::platform::desktop {

namespace {

// Compares case-insensitively, so "edp-1" starts with "eDP". The cast to unsigned char keeps
// tolower defined for bytes above 127.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Divides the dot clock by the pixels per frame. For example, 148500000 / (2200 * 1125) gives 60
// Hz; the same mode interlaced halves vTotal and gives 120. Double-scan doubles it instead.
double refreshOf(const XRRModeInfo& mode) {
  double vTotal = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) vTotal *= 2;
  if (mode.modeFlags & RR_Interlace) vTotal /= 2;
  // A zero total gives 0 rather than a division by zero.
  if (mode.hTotal == 0 || vTotal <= 0) return 0;
  return static_cast<double>(mode.dotClock) / (mode.hTotal * vTotal);
}

}  // namespace

bool isBuiltinOutputName(std::string_view name) {
  return startsWithNoCase(name, "eDP") || startsWithNoCase(name, "LVDS") || startsWithNoCase(name, "DSI");
}

bool RandrOutput::builtin() const {
  return isBuiltinOutputName(name);
}

std::vector<RandrOutput> readRandrOutputs(XDisplayHandle& x) {
  std::vector<RandrOutput> out;
  if (!x.isOpen() || !x.hasRandr()) return out;
  Display* display = x.display();
  const Window root = x.rootWindow();
  std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
      XRRGetScreenResourcesCurrent(display, root), XRRFreeScreenResources);
  if (!resources) return out;
  const RROutput primary = XRRGetOutputPrimary(display, root);
  for (int i = 0; i < resources->noutput; ++i) {
    std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> info(
        XRRGetOutputInfo(display, resources.get(), resources->outputs[i]), XRRFreeOutputInfo);
    // Skips disconnected outputs, and connected ones without a CRTC, since these show no part of
    // the desktop.
    if (!info || info->connection != RR_Connected || info->crtc == 0) continue;
    std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
        XRRGetCrtcInfo(display, resources.get(), info->crtc), XRRFreeCrtcInfo);
    // A CRTC with mode 0 is off.
    if (!crtc || crtc->mode == 0) continue;
    RandrOutput o;
    o.id = static_cast<std::uint32_t>(resources->outputs[i]);
    o.name.assign(info->name, static_cast<std::size_t>(info->nameLen));
    o.crtc = static_cast<std::uint32_t>(info->crtc);
    o.x = crtc->x;
    o.y = crtc->y;
    o.width = static_cast<int>(crtc->width);
    o.height = static_cast<int>(crtc->height);
    // Finds the CRTC's mode by its id. When no mode matches, the pixel size and refresh rate stay
    // 0.
    for (int m = 0; m < resources->nmode; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      if (mode.id != crtc->mode) continue;
      o.pixelWidth = static_cast<int>(mode.width);
      o.pixelHeight = static_cast<int>(mode.height);
      o.refreshRate = refreshOf(mode);
    }
    o.mmWidth = static_cast<int>(info->mm_width);
    o.mmHeight = static_cast<int>(info->mm_height);
    o.primary = resources->outputs[i] == primary;
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace orvane::platform::desktop

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::desktop {

class XDisplayHandle;

// A connected RandR output that shows part of the desktop (it has a CRTC).
struct RandrOutput {
  std::uint32_t id = 0;  // the output's X id: the platform's display id
  std::string name{};    // "eDP-1", "HDMI-A-0", "screen" (Xvfb)
  std::uint32_t crtc = 0;
  // The CRTC's rectangle in root-window pixels (y down).
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int pixelWidth = 0;  // of the current mode
  int pixelHeight = 0;
  double refreshRate = 0;
  int mmWidth = 0;
  int mmHeight = 0;
  bool primary = false;

  bool builtin() const;
};

// Laptop panels: embedded DisplayPort, LVDS and DSI connectors.
bool isBuiltinOutputName(std::string_view name);

// The outputs of the default screen in RandR's order; empty without RandR 1.2.
std::vector<RandrOutput> readRandrOutputs(XDisplayHandle& x);

}  // namespace orvane::platform::desktop

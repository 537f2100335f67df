/*
 * Builds one screen's record: a fresh UUID as its identity, its size, refresh and density facts,
 * whether it can do HDR, and a copy of its current transfer tables. The tables are read into
 * buffers of kGammaTableCapacity slots per channel.
 */
#include "Orvane/Engine/OrvaneMonitor.h"

#include <algorithm>

#include "Orvane/Engine/ScreenExtensions.h"

namespace orvane {

OrvaneMonitor OrvaneMonitor::make(const platform::Screen& screen, platform::DisplayConfig& displays,
                                  platform::SystemInfo& system) {
  OrvaneMonitor m;
  m.id = system.newUuid();
  m.screenId = displayID(screen).value_or(0);
  m.resolution = displays.physicalSize(m.screenId);
  m.physicalSize = orvane::physicalSize(screen, displays);
  m.maximumRefreshInterval = screen.maximumRefreshInterval();
  m.unitsPerInch = pixelsPerInch(screen, displays);
  m.name = screen.localizedName();
  // This is true only when the potential exceeds 2.0; a potential of exactly 2.0 gives false.
  m.HDRCapable = screen.edrPotential() > 2.0;

  m.defaultGammaTableRed.assign(kGammaTableCapacity, 0.0f);
  m.defaultGammaTableGreen.assign(kGammaTableCapacity, 0.0f);
  m.defaultGammaTableBlue.assign(kGammaTableCapacity, 0.0f);
  // On a failed read this count goes unused, so defaultGammaTableSampleCount stays 0.
  std::uint32_t count = 0;
  const platform::TransferStatus status =
      displays.getTransfer(m.screenId, kGammaTableCapacity, m.defaultGammaTableRed, m.defaultGammaTableGreen,
                           m.defaultGammaTableBlue, count);
  if (status.ok()) {
    // A count past the room we gave would index beyond the tables later on.
    m.defaultGammaTableSampleCount = std::min(count, kGammaTableCapacity);
  } else {
    // A failed read leaves nothing of itself behind.
    std::ranges::fill(m.defaultGammaTableRed, 0.0f);
    std::ranges::fill(m.defaultGammaTableGreen, 0.0f);
    std::ranges::fill(m.defaultGammaTableBlue, 0.0f);
  }
  return m;
}

}  // namespace orvane

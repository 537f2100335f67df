/*
 * Records Orvane's gamma writes per ramp and hands back only the ramps that still hold Orvane's
 * last write.
 */
#include "Platform/Desktop/Gamma/GammaLedger.h"

namespace orvane::platform::desktop {

void GammaLedger::recordWrite(std::uint32_t ramp, const GammaRamp& before, const GammaRamp& written) {
  auto it = entries_.find(ramp);
  if (it == entries_.end()) {
    entries_.emplace(ramp, Entry{before, written});
    return;
  }
  // Example: after writes A→B and then B→C, the entry stays at A. If another tool set X and Orvane
  // then writes X→D, the ramp goes back to X.
  if (it->second.written != before) it->second.before = before;
  it->second.written = written;
}

std::vector<std::pair<std::uint32_t, GammaRamp>> GammaLedger::takeRestores(
    const std::function<std::optional<GammaRamp>(std::uint32_t)>& current) {
  std::vector<std::pair<std::uint32_t, GammaRamp>> restores;
  for (auto& [ramp, entry] : entries_) {
    const auto now = current(ramp);
    // Ramps that cannot be read, or that now differ from what Orvane wrote, are left alone and
    // then forgotten.
    if (now && *now == entry.written) restores.emplace_back(ramp, std::move(entry.before));
  }
  entries_.clear();
  return restores;
}

}  // namespace orvane::platform::desktop

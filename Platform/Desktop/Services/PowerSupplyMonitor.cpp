/*
 * Watches power supplies under <sysRoot>/class/power_supply by two routes. Udev events for that
 * subsystem always refresh the snapshot and notify. A repeating poll notifies only when the
 * snapshot of status, capacity and online values differs from the last one.
 */
#include "Platform/Desktop/Services/PowerSupplyMonitor.h"

#include "Platform/Desktop/Services/UdevMonitor.h"
#include "Platform/TextFiles.h"

namespace orvane::platform::desktop {

PowerSupplyMonitor::PowerSupplyMonitor(MainLoop& main, std::filesystem::path sysRoot, Ticks pollInterval)
    : root_(std::move(sysRoot)), observers_(main), last_(snapshot()) {
  udev_ = std::make_unique<UdevMonitor>("power_supply", [this] {
    last_ = snapshot();
    observers_.notify({});
  });
  poll_ = main.scheduleRepeating(pollInterval, RunLoopMode::Common, [this](Timer&) { poll(); });
}

// The repeating timer's callback captures this, so it is invalidated before the members go.
PowerSupplyMonitor::~PowerSupplyMonitor() { poll_->invalidate(); }

Observation PowerSupplyMonitor::observeChanges(std::function<void(const PowerSupplyChange&)> handler) {
  return observers_.add(std::move(handler));
}

PowerSupplyMonitor::Snapshot PowerSupplyMonitor::snapshot() const {
  Snapshot values;
  std::error_code error;
  // The error_code overload keeps a missing directory from throwing: the snapshot is then just
  // empty.
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "class" / "power_supply", error)) {
    for (const char* name : {"status", "capacity", "online"}) {
      if (auto text = readSmallFile(entry.path() / name))
        values[entry.path().filename().string() + "/" + name] = trimmedAscii(*text);
    }
  }
  return values;
}

void PowerSupplyMonitor::poll() {
  auto now = snapshot();
  if (now == last_) return;
  last_ = std::move(now);
  observers_.notify({});
}

}  // namespace orvane::platform::desktop

/*
 * Reads the built-in panel's backlight through panel_ and, when a device is found, follows it by
 * three routes at once: udev events, a file watch on brightness and actual_brightness, and a
 * repeating main-loop timer. Each route calls check, which reads afresh and notifies observers
 * only when the level differs from the last one seen. Without a device none of these is set up, so
 * observers are never notified.
 */
#include "Platform/Desktop/BacklightMonitor.h"

#include <QFileSystemWatcher>
#include <QString>

#include "Platform/Desktop/ServicesLog.h"
#include "Platform/Desktop/UdevMonitor.h"

namespace orvane::platform::desktop {

BacklightMonitor::BacklightMonitor(MainLoop& main, std::filesystem::path sysRoot, Ticks pollInterval)
    : panel_(nullptr, sysRoot / "class" / "backlight"), observers_(main) {
  const auto dev = panel_.panelDevice();
  if (!dev) {
    qCInfo(servicesLog, "backlight: none under %s/class/backlight; the built-in panel's brightness is not read",
           sysRoot.c_str());
    return;
  }
  // Baseline, so the first check does not report the level found at construction as a change.
  last_ = read();
  udev_ = std::make_unique<UdevMonitor>("backlight", [this] { check(); });
  watcher_ = std::make_unique<QFileSystemWatcher>();
  watcher_->addPaths({QString::fromStdString((*dev / "brightness").string()),
                      QString::fromStdString((*dev / "actual_brightness").string())});
  QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, [this](const QString& path) {
    // Files written by replacement drop out of the watch; take them back.
    if (!watcher_->files().contains(path)) watcher_->addPath(path);
    check();
  });
  poll_ = main.scheduleRepeating(pollInterval, RunLoopMode::Common, [this](Timer&) { check(); });
}

BacklightMonitor::~BacklightMonitor() {
  if (poll_) poll_->invalidate();
}

std::optional<BacklightLevel> BacklightMonitor::read() const { return panel_.readLevel(); }

Observation BacklightMonitor::observeChanges(std::function<void(const BacklightLevel&)> handler) {
  return observers_.add(std::move(handler));
}

// A failed read stores nullopt without notifying, so the next good read is reported even when
// unchanged: 40/100, then no level, then 40/100 again notifies 40/100.
void BacklightMonitor::check() {
  auto now = read();
  if (now == last_) return;
  last_ = now;
  if (now) observers_.notify(*now);
}

}  // namespace orvane::platform::desktop

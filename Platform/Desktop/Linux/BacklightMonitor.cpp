/*
 * Reports the built-in panel's backlight level and tells observers when it changes. The first
 * observer starts udev events, a watch on the device's brightness files and a repeating timer;
 * each of them calls check(), which rereads the level and notifies only when it differs from the
 * last one read. At its first fire with no observers left, the timer stops and drops the udev
 * monitor and the file watch, and the next observer starts all three again.
 */
#include "Platform/Desktop/Linux/BacklightMonitor.h"

#include <QFileSystemWatcher>
#include <QString>

#include "Platform/Desktop/Linux/ServicesLog.h"
#include "Platform/Desktop/Linux/UdevMonitor.h"

namespace orvane::platform::desktop {

BacklightMonitor::BacklightMonitor(MainLoop& main, std::filesystem::path sysRoot, Ticks pollInterval)
    : main_(main),
      pollInterval_(pollInterval),
      panel_(nullptr, sysRoot / "class" / "backlight"),
      device_(panel_.panelDevice()),
      observers_(main) {
  if (!device_) {
    qCInfo(servicesLog, "backlight: none under %s/class/backlight; the built-in panel's brightness is not read",
           sysRoot.c_str());
  }
}

BacklightMonitor::~BacklightMonitor() {
  if (poll_) poll_->invalidate();
}

std::optional<BacklightLevel> BacklightMonitor::read() const { return panel_.readLevel(); }

Observation BacklightMonitor::observeChanges(std::function<void(const BacklightLevel&)> handler) {
  auto observation = observers_.add(std::move(handler));
  startWatching();
  return observation;
}

void BacklightMonitor::startWatching() {
  // A live timer means the change sources already run, so later observers add nothing.
  if (!device_ || (poll_ && poll_->isValid())) return;
  last_ = read();
  if (!udev_) udev_ = std::make_unique<UdevMonitor>("backlight", [this] { check(); });
  if (!watcher_) {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    watcher_->addPaths({QString::fromStdString((*device_ / "brightness").string()),
                        QString::fromStdString((*device_ / "actual_brightness").string())});
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, [this](const QString& path) {
      // Files written by replacement drop out of the watch; take them back.
      if (!watcher_->files().contains(path)) watcher_->addPath(path);
      check();
    });
  }
  poll_ = main_.scheduleRepeating(pollInterval_, RunLoopMode::Common, [this](Timer& timer) {
    if (observers_.size() == 0) {
      // Nobody listens any more: the events stop too, until the next observer.
      timer.invalidate();
      udev_.reset();
      watcher_.reset();
      return;
    }
    check();
  });
}

void BacklightMonitor::check() {
  if (observers_.size() == 0) return;
  auto now = read();
  // A level that became unreadable is stored but not announced, so its return counts as a change.
  if (now == last_) return;
  last_ = now;
  if (now) observers_.notify(*now);
}

}  // namespace orvane::platform::desktop

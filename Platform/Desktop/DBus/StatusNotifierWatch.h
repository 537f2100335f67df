#pragma once

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace orvane::platform::desktop {

// Whether a StatusNotifierItem host (a panel that shows the items applications register with
// the org.kde.StatusNotifierWatcher service) is there: the watcher's IsStatusNotifierHostRegistered,
// read at the start, when the watcher comes or goes and at each of its StatusNotifierHostRegistered
// and StatusNotifierHostUnregistered signals (the property announces no change of its own). Qt's
// tray icon asks the same, once per process. Main thread only.
class StatusNotifierWatch : public QObject {
  Q_OBJECT

 public:
  // `changed` runs after the answer changed, its first one included.
  StatusNotifierWatch(const QDBusConnection& bus, std::function<void()> changed);
  ~StatusNotifierWatch() override;

  // nullopt until the bus has answered; false without a watcher or a bus.
  std::optional<bool> hostRegistered() const { return hostRegistered_; }

 private Q_SLOTS:
  void read();

 private:
  void set(bool registered);

  QDBusConnection bus_;
  std::function<void()> changed_;
  std::optional<bool> hostRegistered_;
  std::uint64_t generation_ = 0;  // answers to reads older than the latest are stale
  QDBusServiceWatcher* watcher_;
};

}  // namespace orvane::platform::desktop

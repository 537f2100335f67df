#pragma once

#include <QDBusConnection>

#include <functional>
#include <memory>
#include <optional>

namespace orvane::platform::desktop {

class DBusPropertyFollower;

// Whether a StatusNotifierItem host (a panel that shows the items applications register with
// the org.kde.StatusNotifierWatcher service) is there: the watcher's IsStatusNotifierHostRegistered,
// followed as the watcher comes and goes, and read again at each of its
// StatusNotifierHostRegistered and StatusNotifierHostUnregistered signals (the property announces
// no change of its own). Qt's tray icon asks the same, once per process. Main thread only.
class StatusNotifierWatch {
 public:
  // `changed` runs after the bus answered, the first time and whenever the answer may differ.
  StatusNotifierWatch(const QDBusConnection& bus, std::function<void()> changed);
  ~StatusNotifierWatch();
  StatusNotifierWatch(const StatusNotifierWatch&) = delete;
  StatusNotifierWatch& operator=(const StatusNotifierWatch&) = delete;

  // nullopt until the bus has answered; false without a watcher or a bus.
  std::optional<bool> hostRegistered() const;

 private:
  QDBusConnection bus_;
  std::unique_ptr<DBusPropertyFollower> registered_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Observation.h"
#include "Platform/ScreenLock.h"

namespace orvane::platform::desktop {

class DBusPropertyFollower;
class ScreenSaverSignals;

// Whether the user's session is locked, from every source the desktop may use: the login
// manager's LockedHint for this session (system bus) and the screensaver services' active state
// (session bus). The screen counts as locked while any source says so; a service that goes away
// stops counting. Without any of them (or without the buses) screen lock is never reported,
// said once in the log.
class ScreenLockMonitor final : public ScreenLock {
 public:
  ScreenLockMonitor(MainLoop& main, const QDBusConnection& systemBus, const QDBusConnection& sessionBus);
  ~ScreenLockMonitor() override;
  ScreenLockMonitor(const ScreenLockMonitor&) = delete;
  ScreenLockMonitor& operator=(const ScreenLockMonitor&) = delete;

  bool isLocked() const { return locked_; }
  // Each lock and each unlock; the state found at start is no change.
  Observation observeLockChanges(std::function<void(const ScreenLockChange&)> handler) override;

 private:
  void findSession();
  void askForSession(const QDBusMessage& question, std::function<void()> otherwise);
  void update(bool initial);

  QDBusConnection system_;
  ObserverList<ScreenLockChange> observers_;
  std::unique_ptr<DBusPropertyFollower> session_;
  std::unique_ptr<ScreenSaverSignals> screenSavers_;
  bool locked_ = false;
  std::unique_ptr<QObject> context_ = std::make_unique<QObject>();  // ends pending replies first
};

}  // namespace orvane::platform::desktop

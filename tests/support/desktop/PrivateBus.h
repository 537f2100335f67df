#pragma once

#include <QDBusConnection>
#include <QString>

#include <sys/types.h>

#include <map>
#include <string>

namespace orvane::test {

// A bus daemon of the test's own (session configuration), so that fake desktop services can
// come and go without touching the machine's buses. It can be started before Qt is (a test
// program's session bus, named in DBUS_SESSION_BUS_ADDRESS before the application object
// exists). Services it starts on demand (activation: a panel's settings daemon, the
// accessibility bus) run with its environment and outlive their callers: endHelpers() ends them,
// and the daemon ends them too as it goes.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when dbus-daemon could not be started.
  const QString& address() const { return address_; }
  // A new connection to the bus under a name of its own.
  QDBusConnection connect(const QString& name) const;

  // The environment of the services the daemon starts from now on, beside its own; false when
  // the daemon refused it.
  bool setActivationEnvironment(const std::map<std::string, std::string>& variables);
  // Ends every process connected to the bus but this one, by its process id, and waits until
  // each has left the bus (the limit only bounds a hang).
  void endHelpers();

 private:
  pid_t pid_ = -1;
  QString address_;
};

// A round trip to the bus daemon on this connection: what the connection sent before (the
// subscriptions of a service's follower) has reached the daemon.
void busRoundTrip(const QDBusConnection& connection);

}  // namespace orvane::test

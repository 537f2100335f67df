#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

class QProcess;

namespace orvane::test {

// A bus daemon of the test's own (session configuration), so that fake system services can
// come and go without touching the machine's buses.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  // Empty when dbus-daemon could not be started.
  const QString& address() const { return address_; }
  // A new connection to the bus under a name of its own.
  QDBusConnection connect(const QString& name) const;

 private:
  std::unique_ptr<QProcess> process_;
  QString address_;
};

// A round trip to the bus daemon on this connection: what the connection sent before (the
// subscriptions of a service's follower) has reached the daemon.
void busRoundTrip(const QDBusConnection& connection);

}  // namespace orvane::test

/*
 * Starts a dbus-daemon child with the session configuration, reads the bus address it prints as
 * its first line of output, and hands out named connections to that bus. The destructor asks the
 * daemon to terminate and kills it if it has not finished after five seconds.
 */
#include "PrivateBus.h"

#include <QDBusMessage>
#include <QProcess>

namespace orvane::test {

PrivateBus::PrivateBus() : process_(std::make_unique<QProcess>()) {
  process_->setStandardErrorFile(QProcess::nullDevice());
  process_->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
  // If the daemon never starts, address_ stays empty.
  if (!process_->waitForStarted(60000)) return;
  QByteArray line;
  while (!line.contains('\n') && process_->waitForReadyRead(60000)) line += process_->readAllStandardOutput();
  address_ = QString::fromUtf8(line.trimmed());
}

PrivateBus::~PrivateBus() {
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(5000)) process_->kill();
    process_->waitForFinished(2000);
  }
}

void busRoundTrip(const QDBusConnection& connection) {
  QDBusConnection(connection).call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
      QStringLiteral("GetId")));
}

QDBusConnection PrivateBus::connect(const QString& name) const {
  return QDBusConnection::connectToBus(address_, name);
}

}  // namespace orvane::test

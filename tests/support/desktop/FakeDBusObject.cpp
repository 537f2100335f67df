/*
 * Serves one path on a D-Bus connection as a virtual object. Every incoming message is counted by
 * member name. Property Get calls are answered from a map keyed by interface and property name,
 * and other members by handlers registered per member. Tests set properties, optionally announcing
 * each as PropertiesChanged, and emit signals from the same path.
 */
#include "support/desktop/FakeDBusObject.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace orvane::test {

FakeDBusObject::FakeDBusObject(QDBusConnection connection, QString path)
    : connection_(std::move(connection)), path_(std::move(path)) {
  connection_.registerVirtualObject(path_, this);
}

FakeDBusObject::~FakeDBusObject() {
  connection_.unregisterObject(path_);
}

void FakeDBusObject::setProperty(const QString& interface, const QString& name, const QVariant& value,
                                 bool announce) {
  properties_[{interface, name}] = value;
  if (!announce) return;
  auto signal = QDBusMessage::createSignal(path_, QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("PropertiesChanged"));
  // PropertiesChanged carries the interface, a map of the changed values, and an empty list of
  // invalidated names.
  signal << interface << QVariantMap{{name, value}} << QStringList{};
  connection_.send(signal);
}

void FakeDBusObject::emitSignal(const QString& interface, const QString& name,
                                const QVariantList& arguments) {
  auto signal = QDBusMessage::createSignal(path_, interface, name);
  signal.setArguments(arguments);
  connection_.send(signal);
}

QString FakeDBusObject::introspect(const QString&) const {
  return introspection_;
}

bool FakeDBusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // Counted before dispatch, so Get calls and members with no handler are counted too.
  ++calls_[message.member()];
  if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
      message.member() == QLatin1String("Get") && message.arguments().size() == 2) {
    const auto it = properties_.find({message.arguments()[0].toString(), message.arguments()[1].toString()});
    if (it == properties_.end())
      connection.send(
          message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("no such property")));
    else
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(it->second))));
    return true;
  }
  const auto it = methods_.find(message.member());
  // For a member with no registered handler this object sends no reply itself.
  if (it == methods_.end()) return false;
  connection.send(message.createReply(it->second(message)));
  return true;
}

}  // namespace orvane::test

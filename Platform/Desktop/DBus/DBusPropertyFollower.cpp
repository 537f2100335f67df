/*
 * Keeps one D-Bus property's latest value and reports it through onChange_. Values come from
 * asynchronous Get calls (at construction, when the service gets a new owner, on refresh, and when
 * PropertiesChanged lists the property as invalidated) and directly from PropertiesChanged. A
 * generation counter, bumped by refresh and owner changes, lets read drop replies sent before
 * them, and set filters out repeats after the first answer.
 */
#include "Platform/Desktop/DBus/DBusPropertyFollower.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace orvane::platform::desktop {

namespace {
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}

DBusPropertyFollower::DBusPropertyFollower(const QDBusConnection& bus, QString service, QString path,
                                           QString interface, QString property, Handler onChange)
    : bus_(bus),
      service_(std::move(service)),
      path_(std::move(path)),
      interface_(std::move(interface)),
      property_(std::move(property)),
      onChange_(std::move(onChange)),
      watcher_(new QDBusServiceWatcher(service_, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusPropertyFollower::ownerChanged);
  bus_.connect(service_, path_, kProperties, QStringLiteral("PropertiesChanged"), this,
               SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  read(true);
}

DBusPropertyFollower::~DBusPropertyFollower() {
  bus_.disconnect(service_, path_, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void DBusPropertyFollower::refresh() {
  ++generation_;
  read();
}

void DBusPropertyFollower::read(bool initial) {
  // Without a bus the answer is nullopt at once, so answered() turns true and the handler still
  // runs.
  if (!bus_.isConnected()) {
    set(std::nullopt, initial);
    return;
  }
  auto message = QDBusMessage::createMethodCall(service_, path_, kProperties, QStringLiteral("Get"));
  message << interface_ << property_;
  // Never a blocking call: the service may be slow, or live on this very thread in tests.
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  const auto generation = generation_;
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, generation, initial] {
    call->deleteLater();
    // Stale reply: if the constructor's read captured 0 and an owner change made generation_ 1
    // before its reply, that reply is dropped and the owner change's read answers instead, with
    // initial false.
    if (generation != generation_) return;
    QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError()) set(std::nullopt, initial);
    else set(reply.value().variant(), initial);
  });
}

void DBusPropertyFollower::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated) {
  if (interface != interface_) return;
  // A listed new value is taken as is; an invalidated property comes without its value, so it is
  // read again.
  if (const auto it = changed.find(property_); it != changed.end()) set(*it);
  else if (invalidated.contains(property_)) read();
}

void DBusPropertyFollower::ownerChanged(const QString&, const QString&, const QString& newOwner) {
  ++generation_;
  // An empty new owner means the service left the bus.
  if (newOwner.isEmpty()) set(std::nullopt);
  else read();
}

void DBusPropertyFollower::set(std::optional<QVariant> value, bool initial) {
  // The first call always reaches the handler, even with nullopt; later ones only when the value
  // differs.
  if (answered_ && value == value_) return;
  answered_ = true;
  value_ = std::move(value);
  if (onChange_) onChange_(value_, initial);
}

}  // namespace orvane::platform::desktop

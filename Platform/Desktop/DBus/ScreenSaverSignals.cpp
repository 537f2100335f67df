/*
 * Tracks the active state of each screensaver service in the table, keyed by service name in
 * active_. For each it watches the owner, subscribes to ActiveChanged and sends an asynchronous
 * GetActive. Answers, signals and departures all go through set, which calls onChange_ only when
 * the combined anyActive result flips.
 */
#include "Platform/Desktop/DBus/ScreenSaverSignals.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace orvane::platform::desktop {

namespace {

struct ScreenSaver {
  const char* service;  // also its interface
  const char* path;
};
constexpr ScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

// Only names from the table reach ask, through the constructor and through watchers made for those
// names, so the null result is not met there.
const char* pathOf(const QString& service) {
  for (const auto& s : kScreenSavers)
    if (service == QLatin1String(s.service)) return s.path;
  return nullptr;
}

}  // namespace

ScreenSaverSignals::ScreenSaverSignals(const QDBusConnection& bus, std::function<void(bool)> onChange)
    : bus_(bus), onChange_(std::move(onChange)) {
  for (const auto& s : kScreenSavers) {
    const QString service = QString::fromLatin1(s.service);
    auto* watcher = new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &ScreenSaverSignals::ownerChanged);
    bus_.connect(service, QString::fromLatin1(s.path), service, QStringLiteral("ActiveChanged"), this,
                 SLOT(activeChanged(bool, QDBusMessage)));
    ask(service, true);
  }
}

ScreenSaverSignals::~ScreenSaverSignals() {
  for (const auto& s : kScreenSavers) {
    const QString service = QString::fromLatin1(s.service);
    bus_.disconnect(service, QString::fromLatin1(s.path), service, QStringLiteral("ActiveChanged"), this,
                    SLOT(activeChanged(bool, QDBusMessage)));
  }
}

bool ScreenSaverSignals::anyActive() const {
  // A service never answered, or whose GetActive failed, has no entry and does not count.
  for (const auto& [service, active] : active_)
    if (active) return true;
  return false;
}

bool ScreenSaverSignals::anyPresent() const {
  if (!bus_.isConnected()) return false;
  // Each query waits for the bus's answer.
  for (const auto& s : kScreenSavers)
    if (bus_.interface()->isServiceRegistered(QString::fromLatin1(s.service)).value()) return true;
  return false;
}

void ScreenSaverSignals::ask(const QString& service, bool initial) {
  if (!bus_.isConnected()) return;
  auto message = QDBusMessage::createMethodCall(service, QString::fromLatin1(pathOf(service)), service,
                                                QStringLiteral("GetActive"));
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, service, initial] {
    call->deleteLater();
    QDBusPendingReply<bool> reply = *call;
    // An error reply leaves the service's entry as it was.
    if (!reply.isError()) set(service, reply.value(), initial);
  });
}

// The signal's interface serves as the key because each table entry uses one name for both service
// and interface.
void ScreenSaverSignals::activeChanged(bool active, const QDBusMessage& message) {
  set(message.interface(), active, false);
}

void ScreenSaverSignals::ownerChanged(const QString& service, const QString&, const QString& newOwner) {
  // An empty new owner means the service left; an appearing one is asked afresh, its answer not
  // counted as initial.
  if (newOwner.isEmpty()) set(service, false, false);
  else ask(service, false);
}

void ScreenSaverSignals::set(const QString& service, bool active, bool initial) {
  const bool before = anyActive();
  active_[service] = active;
  // If the freedesktop service is active and the GNOME one turns active, anyActive is true before
  // and after, so onChange_ is not called.
  if (anyActive() != before && onChange_) onChange_(initial);
}

}  // namespace orvane::platform::desktop

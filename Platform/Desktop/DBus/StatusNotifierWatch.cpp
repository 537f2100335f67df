#include "Platform/Desktop/DBus/StatusNotifierWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace orvane::platform::desktop {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const char* const kHostSignals[] = {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};
}  // namespace

StatusNotifierWatch::StatusNotifierWatch(const QDBusConnection& bus, std::function<void()> changed)
    : bus_(bus),
      changed_(std::move(changed)),
      watcher_(new QDBusServiceWatcher(kWatcher, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierWatch::read);
  for (const char* signal : kHostSignals) {
    bus_.connect(kWatcher, kWatcherPath, kWatcher, QString::fromLatin1(signal), this, SLOT(read()));
  }
  read();
}

StatusNotifierWatch::~StatusNotifierWatch() {
  for (const char* signal : kHostSignals) {
    bus_.disconnect(kWatcher, kWatcherPath, kWatcher, QString::fromLatin1(signal), this, SLOT(read()));
  }
}

void StatusNotifierWatch::read() {
  const auto generation = ++generation_;
  if (!bus_.isConnected()) {
    set(false);
    return;
  }
  auto message = QDBusMessage::createMethodCall(
      kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  message << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
  // Never a blocking call: the watcher may be slow, or live on this very thread in tests.
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, generation] {
    call->deleteLater();
    if (generation != generation_) return;
    QDBusPendingReply<QDBusVariant> reply = *call;
    // No watcher, or one that cannot tell: no host.
    set(!reply.isError() && reply.value().variant().toBool());
  });
}

void StatusNotifierWatch::set(bool registered) {
  if (hostRegistered_ == registered) return;
  hostRegistered_ = registered;
  if (changed_) changed_();
}

}  // namespace orvane::platform::desktop

/*
 * Follows the watcher's IsStatusNotifierHostRegistered through a DBusPropertyFollower, each of
 * whose reports runs changed. The host register and unregister signals are wired to the follower's
 * refresh slot, since the property announces no change of its own.
 */
#include "Platform/Desktop/DBus/StatusNotifierWatch.h"

#include "Platform/Desktop/DBus/DBusPropertyFollower.h"

namespace orvane::platform::desktop {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const char* const kHostSignals[] = {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};
}  // namespace

// bus_ is declared before registered_, so it is initialized first and ready when the follower is
// built with it.
StatusNotifierWatch::StatusNotifierWatch(const QDBusConnection& bus, std::function<void()> changed)
    : bus_(bus),
      registered_(std::make_unique<DBusPropertyFollower>(
          bus_, kWatcher, kWatcherPath, kWatcher, QStringLiteral("IsStatusNotifierHostRegistered"),
          [changed = std::move(changed)](const std::optional<QVariant>&, bool) {
            if (changed) changed();
          })) {
  for (const char* signal : kHostSignals) {
    bus_.connect(kWatcher, kWatcherPath, kWatcher, QString::fromLatin1(signal), registered_.get(),
                 SLOT(refresh()));
  }
}

StatusNotifierWatch::~StatusNotifierWatch() {
  // registered_ is destroyed only after this body, so these disconnects still name the receiver
  // the connects used.
  for (const char* signal : kHostSignals) {
    bus_.disconnect(kWatcher, kWatcherPath, kWatcher, QString::fromLatin1(signal), registered_.get(),
                    SLOT(refresh()));
  }
}

std::optional<bool> StatusNotifierWatch::hostRegistered() const {
  if (!registered_->answered()) return std::nullopt;
  // No watcher, or one that cannot tell: no host.
  const auto& value = registered_->value();
  return value && value->toBool();
}

}  // namespace orvane::platform::desktop

/*
 * Tracks the desktop's dark or light preference from the settings portal. read sends an
 * asynchronous Read of the appearance color-scheme at construction and at each owner change of the
 * portal, and settingChanged takes new values from the portal's signal. Both pass through
 * prefersDarkFrom and end in set, which calls changed_ only when the stored preference differs.
 * generation_ lets only the latest read's answer take effect, and none older than a signalled
 * value.
 */
#include "Platform/Desktop/DBus/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace orvane::platform::desktop {

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
}  // namespace

std::optional<bool> DesktopColorScheme::prefersDarkFrom(const QVariant& value) {
  // Read answers a variant holding the value's variant.
  QVariant inner = value;
  // A reply argument holding a QDBusVariant that holds uint 1 unwraps once here to 1, giving true;
  // the loop stops after four levels.
  for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
    inner = qvariant_cast<QDBusVariant>(inner).variant();
  }
  bool ok = false;
  const uint scheme = inner.toUInt(&ok);
  if (!ok) return std::nullopt;
  if (scheme == 1) return true;
  // Any other number, including 0 for no preference, and any value that is not a number give
  // nullopt.
  if (scheme == 2) return false;
  return std::nullopt;
}

DesktopColorScheme::DesktopColorScheme(const QDBusConnection& bus, std::function<void()> changed)
    : bus_(bus),
      changed_(std::move(changed)),
      watcher_(new QDBusServiceWatcher(kPortal, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
  // An owner change in either direction reads again, and the answer decides; an error reply clears
  // the preference.
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopColorScheme::read);
  bus_.connect(kPortal, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
               SLOT(settingChanged(QString, QString, QDBusVariant)));
  read();
}

DesktopColorScheme::~DesktopColorScheme() {
  bus_.disconnect(kPortal, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void DesktopColorScheme::read() {
  // Bumped before the bus check, so even without a bus an earlier pending reply is dropped;
  // prefersDark_ then keeps its value.
  const auto generation = ++generation_;
  if (!bus_.isConnected()) return;
  auto message = QDBusMessage::createMethodCall(kPortal, kPortalPath, kSettings, QStringLiteral("Read"));
  message << kAppearance << kColorScheme;
  // Never a blocking call: the portal may be slow to start, or live on this very thread in tests.
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, generation] {
    call->deleteLater();
    if (generation != generation_) return;
    const QDBusMessage reply = call->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      set(std::nullopt);
      return;
    }
    set(prefersDarkFrom(reply.arguments().constFirst()));
  });
}

void DesktopColorScheme::settingChanged(const QString& nameSpace, const QString& key,
                                        const QDBusVariant& value) {
  if (nameSpace != kAppearance || key != kColorScheme) return;
  // The signal's value is newer than any pending Read reply, which must not overwrite it.
  ++generation_;
  set(prefersDarkFrom(value.variant()));
}

void DesktopColorScheme::set(std::optional<bool> prefersDark) {
  // Starting from nullopt, a first answer of 0 (no preference) maps to nullopt and never calls
  // changed_.
  if (prefersDark_ == prefersDark) return;
  prefersDark_ = prefersDark;
  if (changed_) changed_();
}

}  // namespace orvane::platform::desktop

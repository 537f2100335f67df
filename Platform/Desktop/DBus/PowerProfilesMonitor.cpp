/*
 * Derives Low Power Mode from the ActiveProfile property of either power-profiles service, each
 * followed by its own DBusPropertyFollower. Any follower's report calls update, which recomputes
 * the state from all followers in table order and notifies observers only on a switch that did not
 * come from an initial answer.
 */
#include "Platform/Desktop/DBus/PowerProfilesMonitor.h"

#include <QDBusConnectionInterface>

#include "Platform/Desktop/DBus/DBusPropertyFollower.h"
#include "Platform/Desktop/Linux/ServicesLog.h"

namespace orvane::platform::desktop {

namespace {

struct ProfilesService {
  const char* name;
  const char* path;
};
constexpr ProfilesService kServices[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
};

}  // namespace

PowerProfilesMonitor::PowerProfilesMonitor(MainLoop& main, const QDBusConnection& systemBus) : observers_(main) {
  bool present = false;
  for (const auto& s : kServices) {
    const QString name = QString::fromLatin1(s.name);
    followers_.push_back(std::make_unique<DBusPropertyFollower>(systemBus, name, QString::fromLatin1(s.path), name,
                                                                QStringLiteral("ActiveProfile"),
                                                                [this](const auto&, bool initial) { update(initial); }));
    // Only the log below uses this; isServiceRegistered waits for the bus's answer.
    present = present || (systemBus.isConnected() && systemBus.interface()->isServiceRegistered(name).value());
  }
  if (!systemBus.isConnected())
    qCInfo(servicesLog, "power profiles: no system bus; Low Power Mode is reported as off");
  else if (!present)
    qCInfo(servicesLog, "power profiles: no power-profiles service; Low Power Mode is reported as off");
}

PowerProfilesMonitor::~PowerProfilesMonitor() = default;

Observation PowerProfilesMonitor::observePowerStateChanges(std::function<void(const PowerStateChange&)> handler) {
  return observers_.add(std::move(handler));
}

void PowerProfilesMonitor::update(bool initial) {
  bool enabled = false;
  // Table order, not answer order: if the first service holds "balanced" and the second
  // "power-saver", the mode is off.
  for (const auto& f : followers_) {
    if (f->value()) {  // the first service that answers decides
      enabled = f->value()->toString() == QLatin1String("power-saver");
      break;
    }
  }
  // An initial answer that differs from false still updates enabled_, silently; the notification
  // carries a default PowerStateChange, the new state being in enabled_.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The state found at start is no switch.
  if (!initial) observers_.notify({});
}

}  // namespace orvane::platform::desktop

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>
#include <map>

namespace orvane::platform::desktop {

// The screensaver services of the session bus (the freedesktop one and the GNOME one): their
// active state, asked when a service appears and then followed through ActiveChanged; a
// service that goes away counts as inactive.
class ScreenSaverSignals : public QObject {
  Q_OBJECT

 public:
  // onChange(initial): any service's state changed; initial for answers to the first asking.
  ScreenSaverSignals(const QDBusConnection& bus, std::function<void(bool initial)> onChange);
  ~ScreenSaverSignals() override;

  bool anyActive() const;
  // Names of the services that are on the bus now.
  bool anyPresent() const;

 private Q_SLOTS:
  void activeChanged(bool active, const QDBusMessage& message);
  void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

 private:
  void ask(const QString& service, bool initial);
  void set(const QString& service, bool active, bool initial);

  QDBusConnection bus_;
  std::function<void(bool)> onChange_;
  std::map<QString, bool> active_;
};

}  // namespace orvane::platform::desktop

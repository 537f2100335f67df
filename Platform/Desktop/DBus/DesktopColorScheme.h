#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace orvane::platform::desktop {

// Whether the desktop prefers a dark or a light look, as it says through the settings portal
// (org.freedesktop.portal.Settings, the "org.freedesktop.appearance" namespace's "color-scheme":
// 1 dark, 2 light, 0 no preference), which GNOME, Plasma and others answer. Read at the start and
// when the portal comes, followed through its SettingChanged. Main thread only.
class DesktopColorScheme : public QObject {
  Q_OBJECT

 public:
  // `changed` runs after the preference changed.
  DesktopColorScheme(const QDBusConnection& bus, std::function<void()> changed);
  ~DesktopColorScheme() override;

  // true: dark, false: light; nullopt: no preference, no portal, or not answered yet.
  std::optional<bool> prefersDark() const { return prefersDark_; }

  // The preference a color-scheme value states (the value as the portal sends it, variants
  // inside variants included).
  static std::optional<bool> prefersDarkFrom(const QVariant& value);

 private Q_SLOTS:
  void read();
  void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  void set(std::optional<bool> prefersDark);

  QDBusConnection bus_;
  std::function<void()> changed_;
  std::optional<bool> prefersDark_;
  std::uint64_t generation_ = 0;  // answers to reads older than the latest are stale
  QDBusServiceWatcher* watcher_;
};

}  // namespace orvane::platform::desktop

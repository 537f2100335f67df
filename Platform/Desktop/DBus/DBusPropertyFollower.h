#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace orvane::platform::desktop {

// Follows one property of one object of a D-Bus service: read when the follower starts and
// whenever the service appears, then kept current by the service's PropertiesChanged. The
// value is nullopt while the service is absent or the property cannot be read. The handler
// runs on Qt's event loop at the first answer (whatever it is: answered() tells it from no
// answer yet) and at each change of the value after it; `initial` is true for the answer to the
// read made at construction, the state found rather than a change.
class DBusPropertyFollower : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const std::optional<QVariant>& value, bool initial)>;

  DBusPropertyFollower(const QDBusConnection& bus, QString service, QString path, QString interface,
                       QString property, Handler onChange);
  ~DBusPropertyFollower() override;

  const std::optional<QVariant>& value() const { return value_; }
  // Whether anything was heard yet: an answer to a read, the service's going, or no bus at all.
  bool answered() const { return answered_; }
  const QString& service() const { return service_; }

 public Q_SLOTS:
  // Reads the property again, for a property that announces no change of its own (a signal of
  // the service may say when it changed): the newest read's answer wins.
  void refresh();

 private Q_SLOTS:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
  void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

 private:
  void read(bool initial = false);
  void set(std::optional<QVariant> value, bool initial = false);

  QDBusConnection bus_;
  QString service_, path_, interface_, property_;
  Handler onChange_;
  std::optional<QVariant> value_;
  bool answered_ = false;
  std::uint64_t generation_ = 0;  // replies to reads older than the last owner change or refresh are stale
  QDBusServiceWatcher* watcher_;
};

}  // namespace orvane::platform::desktop

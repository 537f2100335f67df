#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace orvane::test {

class FakeDBusObject;

// A StatusNotifierItem watcher and host in one, on a bus connection of the test's: it holds
// org.kde.StatusNotifierWatcher (with IsStatusNotifierHostRegistered true from the start),
// registers itself as a host, and for the items that register it reads their icon, counts
// their NewIcon signals and clicks them as a panel would (Activate, ContextMenu,
// SecondaryActivate). The item may live in the test's own process, which asks the watcher with
// calls that block (Qt's tray icon does): the watcher answers from a thread of its own, and every
// call to an item is asynchronous. Its methods: main thread only.
class FakeStatusNotifierHost : public QObject {
  Q_OBJECT

 public:
  explicit FakeStatusNotifierHost(QDBusConnection bus);
  ~FakeStatusNotifierHost() override;

  // The watcher's and the host's names are held.
  bool registered() const { return registered_; }
  // The items registered so far, as "<service><path>".
  const QStringList& items() const { return items_; }

  // Asks the newest item for its IconPixmap; iconReads() grows when the answer is in.
  void readIcon();
  int iconReads() const { return iconReads_; }
  // The largest image of the last answer (null when it had none).
  const QImage& icon() const { return icon_; }
  // NewIcon signals from the items so far.
  int newIcons() const { return newIcons_; }
  // A click on the newest item as a panel sends it: "Activate", "ContextMenu" or
  // "SecondaryActivate" at the point.
  void click(const QString& method, int x, int y);

 private Q_SLOTS:
  void newIcon();

 private:
  void registerItem(const QString& service, const QString& path);

  QDBusConnection bus_;
  QThread watcherThread_;
  std::unique_ptr<FakeDBusObject> watcher_;
  bool registered_ = false;
  QStringList items_;
  QString service_, path_;  // the newest item's
  QImage icon_;
  int iconReads_ = 0;
  int newIcons_ = 0;
};

}  // namespace orvane::test

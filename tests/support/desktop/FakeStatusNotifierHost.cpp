/*
 * Plays the desktop side of the StatusNotifierItem protocol on a bus. A fake watcher object,
 * served from its own thread, takes item registrations and hands each one to this object's thread.
 * This object then follows that item's NewIcon signals, reads its IconPixmap property
 * asynchronously, and can send it click calls. Only the most recently registered item is followed.
 * The watcher is fully set up before it moves threads.
 */
#include "support/desktop/FakeStatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QtEndian>

#include <unistd.h>

#include "support/desktop/FakeDBusObject.h"

namespace orvane::test {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");

// The largest image of an IconPixmap value: a(iiay), each ARGB32 in network byte order.
QImage largestImage(const QDBusArgument& argument) {
  QImage largest;
  argument.beginArray();
  while (!argument.atEnd()) {
    int width = 0, height = 0;
    QByteArray data;
    argument.beginStructure();
    argument >> width >> height >> data;
    argument.endStructure();
    // Skips entries without a positive size or with fewer than four bytes per pixel; for example,
    // 16x16 needs at least 1024 bytes.
    if (width <= 0 || height <= 0 || data.size() < width * height * 4) continue;
    // Only a strictly larger area replaces the kept image, so among equal areas the first one
    // wins.
    if (!largest.isNull() && width * height <= largest.width() * largest.height()) continue;
    QImage image(width, height, QImage::Format_ARGB32);
    const auto* words = reinterpret_cast<const quint32*>(data.constData());
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      // Each pixel is a big-endian ARGB word, turned into host order for QRgb.
      for (int x = 0; x < width; ++x) line[x] = qFromBigEndian(words[y * width + x]);
    }
    largest = image;
  }
  argument.endArray();
  return largest;
}
}  // namespace

FakeStatusNotifierHost::FakeStatusNotifierHost(QDBusConnection bus) : bus_(std::move(bus)) {
  watcher_ = std::make_unique<FakeDBusObject>(bus_, QStringLiteral("/StatusNotifierWatcher"));
  watcher_->setIntrospection(QStringLiteral(R"(<interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface>)"));
  watcher_->setProperty(kWatcher, QStringLiteral("IsStatusNotifierHostRegistered"), true, false);
  watcher_->setProperty(kWatcher, QStringLiteral("ProtocolVersion"), 0, false);
  watcher_->onCall(QStringLiteral("RegisterStatusNotifierItem"), [this](const QDBusMessage& message) {
    // A service name (the item at the usual path), or a path of the caller's.
    const QString named = message.arguments().value(0).toString();
    // A leading slash marks an object path, so the item is the sender's own name at that path.
    const QString service = named.startsWith(QLatin1Char('/')) ? message.service() : named;
    const QString path = named.startsWith(QLatin1Char('/')) ? named : QStringLiteral("/StatusNotifierItem");
    // Queued so that registerItem runs on this object's thread, not on the watcher thread handling
    // the call.
    QMetaObject::invokeMethod(
        this, [this, service, path] { registerItem(service, path); }, Qt::QueuedConnection);
    return QVariantList();
  });
  watcher_->onCall(QStringLiteral("RegisterStatusNotifierHost"),
                   [](const QDBusMessage&) { return QVariantList(); });
  // Its answers from now on come from its own thread; nothing of it changes meanwhile.
  watcherThread_.start();
  watcher_->moveToThread(&watcherThread_);
  // Holds only if both names were taken; the second is a host name built from this process's id.
  registered_ = bus_.registerService(kWatcher) &&
                bus_.registerService(QStringLiteral("org.kde.StatusNotifierHost-%1-1").arg(::getpid()));
}

FakeStatusNotifierHost::~FakeStatusNotifierHost() {
  bus_.unregisterService(kWatcher);
  bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierHost-%1-1").arg(::getpid()));
  if (!service_.isEmpty()) {
    bus_.disconnect(service_, path_, kItem, QStringLiteral("NewIcon"), this, SLOT(newIcon()));
  }
  watcherThread_.quit();
  watcherThread_.wait();
  // The watcher is destroyed only after its thread has stopped, so no call is being handled on it.
  watcher_.reset();
}

void FakeStatusNotifierHost::registerItem(const QString& service, const QString& path) {
  if (!service_.isEmpty()) {
    // Stops following the previously registered item, so its NewIcon signals no longer count.
    bus_.disconnect(service_, path_, kItem, QStringLiteral("NewIcon"), this, SLOT(newIcon()));
  }
  service_ = service;
  path_ = path;
  items_.append(service + path);
  bus_.connect(service_, path_, kItem, QStringLiteral("NewIcon"), this, SLOT(newIcon()));
  auto signal = QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                           QStringLiteral("StatusNotifierItemRegistered"));
  signal << service + path;
  bus_.send(signal);
}

void FakeStatusNotifierHost::readIcon() {
  if (service_.isEmpty()) return;
  auto message = QDBusMessage::createMethodCall(
      service_, path_, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  message << kItem << QStringLiteral("IconPixmap");
  // Parented to this object; the deleteLater in the slot frees it once the reply is handled.
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    // Cleared first, so an error reply or a value that is not an array of structures leaves the
    // icon null; iconReads_ counts every finished read either way.
    icon_ = QImage();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
      if (value.canConvert<QDBusArgument>()) icon_ = largestImage(qvariant_cast<QDBusArgument>(value));
    }
    ++iconReads_;
  });
}

void FakeStatusNotifierHost::click(const QString& method, int x, int y) {
  if (service_.isEmpty()) return;
  auto message = QDBusMessage::createMethodCall(service_, path_, kItem, method);
  message << x << y;
  // The reply is never awaited, so a failed click leaves no trace here.
  bus_.asyncCall(message);
}

void FakeStatusNotifierHost::newIcon() {
  // Only counts the signal; reading the new icon is left to readIcon.
  ++newIcons_;
}

}  // namespace orvane::test

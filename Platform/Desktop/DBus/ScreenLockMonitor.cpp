/*
 * Combines two lock sources into locked_: the LockedHint of this process's login session, followed
 * once its object path is known, and the screensavers' active state from ScreenSaverSignals. The
 * session path is found asynchronously, by PID first and then as the user's "auto" session. A
 * change of either source calls update, which notifies observers only when the combined state
 * flips outside an initial answer.
 */
#include "Platform/Desktop/DBus/ScreenLockMonitor.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "Platform/Desktop/DBus/DBusPropertyFollower.h"
#include "Platform/Desktop/DBus/ScreenSaverSignals.h"
#include "Platform/Desktop/Linux/ServicesLog.h"

namespace orvane::platform::desktop {

namespace {
const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

ScreenLockMonitor::ScreenLockMonitor(MainLoop& main, const QDBusConnection& systemBus,
                                     const QDBusConnection& sessionBus)
    : system_(systemBus), observers_(main) {
  screenSavers_ = std::make_unique<ScreenSaverSignals>(sessionBus, [this](bool initial) { update(initial); });
  // Waits for the bus's answer; without the login manager no session is asked for, and only the
  // screensavers count.
  const bool login = system_.isConnected() && system_.interface()->isServiceRegistered(kLogin).value();
  if (login) findSession();
  if (!login && !screenSavers_->anyPresent())
    qCInfo(servicesLog, "screen lock: no login manager on the system bus and no screensaver on the session bus; "
                        "screen lock is not reported");
}

ScreenLockMonitor::~ScreenLockMonitor() = default;

Observation ScreenLockMonitor::observeLockChanges(std::function<void(const ScreenLockChange&)> handler) {
  return observers_.add(std::move(handler));
}

void ScreenLockMonitor::findSession() {
  // This process's own session; a program the user's service manager started (outside any
  // session) takes the user's graphical session, which the login manager calls "auto".
  auto byPid = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("GetSessionByPID"));
  byPid << static_cast<uint>(getpid());
  // Runs only when the PID lookup fails.
  askForSession(byPid, [this] {
    auto automatic = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("GetSession"));
    automatic << QStringLiteral("auto");
    askForSession(automatic, [] { qCInfo(servicesLog, "screen lock: no login session for this user"); });
  });
}

void ScreenLockMonitor::askForSession(const QDBusMessage& question, std::function<void()> otherwise) {
  // Parented to context_, which is declared last and so destroyed first, deleting pending calls
  // before the members their reply handler touches.
  auto* call = new QDBusPendingCallWatcher(system_.asyncCall(question), context_.get());
  QObject::connect(call, &QDBusPendingCallWatcher::finished, context_.get(),
                   [this, call, otherwise = std::move(otherwise)] {
                     call->deleteLater();
                     QDBusPendingReply<QDBusObjectPath> reply = *call;
                     // Any error reply, such as no session for the PID, moves on to the fallback.
                     if (reply.isError()) return otherwise();
                     // Replaces any earlier follower; the new one's first answer comes with
                     // initial true, so a lock found then is not reported.
                     session_ = std::make_unique<DBusPropertyFollower>(
                         system_, kLogin, reply.value().path(), QStringLiteral("org.freedesktop.login1.Session"),
                         QStringLiteral("LockedHint"), [this](const auto&, bool initial) { update(initial); });
                   });
}

void ScreenLockMonitor::update(bool initial) {
  const bool hint = session_ && session_->value() && session_->value()->toBool();
  // With a screensaver active and the hint false the screen is locked; the hint turning true keeps
  // it locked, so nothing is notified.
  const bool locked = hint || screenSavers_->anyActive();
  if (locked == locked_) return;
  locked_ = locked;
  if (!initial) observers_.notify({locked});
}

}  // namespace orvane::platform::desktop

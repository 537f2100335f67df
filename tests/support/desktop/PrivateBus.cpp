/*
 * Starts a private dbus-daemon as a child process, learns its address through a pipe, and talks to
 * the daemon's own org.freedesktop.DBus interface over short-lived connections. The constructor
 * forks and execs the daemon with --print-address aimed at descriptor 3, reads one line back, and
 * keeps the process id for the destructor's SIGTERM and wait. setActivationEnvironment and
 * endHelpers each open a connection under a fixed name, make blocking calls, let the connection
 * object leave its scope, and then disconnect the name.
 */
#include "support/desktop/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

namespace orvane::test {

namespace {

const QString kDaemon = QStringLiteral("org.freedesktop.DBus");
const QString kDaemonPath = QStringLiteral("/org/freedesktop/DBus");

// The daemon's bus name doubles as its interface name, so both arguments take kDaemon.
QDBusMessage daemonCall(const QString& member, const QVariantList& arguments = {}) {
  auto message = QDBusMessage::createMethodCall(kDaemon, kDaemonPath, kDaemon, member);
  message.setArguments(arguments);
  return message;
}

}  // namespace

PrivateBus::PrivateBus() {
  int fds[2];
  // O_CLOEXEC keeps both ends out of the exec'd daemon; the write end reaches it only as
  // descriptor 3, a dup2 copy that does not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  if (pid == 0) {
    // A test program that dies takes its bus with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::dup2(fds[1], 3);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) ::dup2(devnull, 2);
    // execvp searches PATH; on failure _exit(127) ends the child without running the parent's exit
    // handlers, and the parent then reads end-of-file, leaving the address empty.
    const char* args[] = {"dbus-daemon", "--session", "--nofork", "--print-address=3", nullptr};
    ::execvp("dbus-daemon", const_cast<char* const*>(args));
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent closed its write end first, so a child that dies or fails to exec gives end-of-file
  // here instead of a read that never returns.
  std::string line;
  char buffer[256];
  // Reads until a newline has arrived, end-of-file or an error, retrying on EINTR; trimmed() then
  // drops the newline from a line such as "unix:path=...,guid=...\n".
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
    if (line.find('\n') != std::string::npos) break;
  }
  ::close(fds[0]);
  // Set whenever fork succeeded, so the destructor ends the child even when no address came back.
  pid_ = pid;
  address_ = QString::fromStdString(line).trimmed();
}

PrivateBus::~PrivateBus() {
  // Still -1 when pipe or fork failed.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

QDBusConnection PrivateBus::connect(const QString& name) const {
  // Qt keys connections by name: an already connected name returns that connection, which is why
  // the callers here disconnect their names when done.
  return QDBusConnection::connectToBus(address_, name);
}

bool PrivateBus::setActivationEnvironment(const std::map<std::string, std::string>& variables) {
  // The a{ss} dictionary that UpdateActivationEnvironment takes, one entry per variable; an empty
  // map sends an empty dictionary.
  QDBusArgument environment;
  environment.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
  for (const auto& [name, value] : variables) {
    environment.beginMapEntry();
    environment << QString::fromStdString(name) << QString::fromStdString(value);
    environment.endMapEntry();
  }
  environment.endMap();
  const QString name = QStringLiteral("orvane-test-activation");
  QDBusMessage reply;
  {
    // The scope ends this handle before disconnectFromBus drops the name.
    QDBusConnection bus = connect(name);
    reply = bus.call(
        daemonCall(QStringLiteral("UpdateActivationEnvironment"), {QVariant::fromValue(environment)}));
  }
  QDBusConnection::disconnectFromBus(name);
  // An error reply, or no reply on a failed connection, gives false.
  return reply.type() == QDBusMessage::ReplyMessage;
}

void PrivateBus::endHelpers() {
  if (address_.isEmpty()) return;
  const QString name = QStringLiteral("orvane-test-helpers");
  {
    QDBusConnection bus = connect(name);
    const QString self = bus.baseService();
    std::map<QString, uint> helpers;  // unique name -> process id
    const QDBusMessage names = bus.call(daemonCall(QStringLiteral("ListNames")));
    // Only unique names such as ":1.5" are taken, so each connection is counted once rather than
    // again under its well-known names.
    for (const QString& peer : names.arguments().value(0).toStringList()) {
      if (!peer.startsWith(QLatin1Char(':')) || peer == self) continue;
      const QDBusMessage pid = bus.call(daemonCall(QStringLiteral("GetConnectionUnixProcessID"), {peer}));
      const uint id = pid.arguments().value(0).toUInt();
      // An id of 0 means the lookup failed; this process and the daemon itself are never
      // signalled.
      if (pid.type() == QDBusMessage::ReplyMessage && id > 0 && static_cast<pid_t>(id) != ::getpid() &&
          static_cast<pid_t>(id) != pid_) {
        helpers[peer] = id;
      }
    }
    // A process with several connections appears under several names; the set sends it SIGTERM
    // only once.
    std::set<uint> ended;
    for (const auto& [peer, id] : helpers) {
      if (ended.insert(id).second) ::kill(static_cast<pid_t>(id), SIGTERM);
    }
    QElapsedTimer elapsed;
    elapsed.start();
    // The 30-second limit is shared by all helpers and counts from after the signals; each is
    // polled with NameHasOwner every 10 ms and gets SIGKILL if still on the bus afterwards.
    for (const auto& [peer, id] : helpers) {
      auto gone = [&bus, peer = peer] {
        const QDBusMessage answer = bus.call(daemonCall(QStringLiteral("NameHasOwner"), {peer}));
        return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().value(0).toBool();
      };
      while (!gone() && elapsed.elapsed() < 30000) QThread::msleep(10);
      if (!gone()) ::kill(static_cast<pid_t>(id), SIGKILL);
    }
  }
  QDBusConnection::disconnectFromBus(name);
}

void busRoundTrip(const QDBusConnection& connection) {
  // The blocking reply to GetId comes only after the daemon has handled everything sent earlier on
  // this connection; the copy is taken because call() is not const.
  QDBusConnection(connection).call(daemonCall(QStringLiteral("GetId")));
}

}  // namespace orvane::test

/*
 * Starts a tray panel, either trayer or xfce4-panel in a throwaway home on the test's private bus,
 * and waits until it is usable. Each start path records a failure in problem_; for both kinds the
 * constructor then waits for some client to own the X system tray selection, and for Xfce
 * startXfce also waits for the StatusNotifierWatcher to report a registered host. The destructor
 * stops the process and, for Xfce, ends the services the bus started for it.
 */
#include "support/desktop/TrayPanel.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <X11/Xlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/desktop/PrivateBus.h"

namespace orvane::testing {

namespace {

namespace fs = std::filesystem;

// Runs Qt's event loop until `done` holds; the limit only bounds a hang.
bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    // On timeout done() is asked once more, so a condition met at the last moment still counts.
    if (elapsed.elapsed() > 60000) return done();
    // Events are pumped in slices of up to 10 ms with 5 ms sleeps between checks.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

bool trayHeld() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // A fresh connection to $DISPLAY each call; the selection is per screen, e.g.
  // _NET_SYSTEM_TRAY_S0 for screen 0, and an owner of None means no tray holds it.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  const bool held = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
  XCloseDisplay(display);
  return held;
}

bool hostRegistered(const QDBusConnection& bus) {
  auto message = QDBusMessage::createMethodCall(
      QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  message << QStringLiteral("org.kde.StatusNotifierWatcher")
          << QStringLiteral("IsStatusNotifierHostRegistered");
  // A 5-second blocking call; a missing watcher or an error reply counts as not registered, and
  // the property arrives wrapped in a QDBusVariant that is unwrapped before toBool().
  const QDBusMessage reply = QDBusConnection(bus).call(message, QDBus::Block, 5000);
  return reply.type() == QDBusMessage::ReplyMessage &&
         qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool();
}

}  // namespace

TrayPanel::TrayPanel(Kind kind, bool dark, test::PrivateBus* bus, const std::string& program)
    : kind_(kind), dark_(dark), bus_(bus) {
  process_ = std::make_unique<QProcess>();
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardErrorFile(QProcess::nullDevice());
  if (kind_ == Kind::xfce) {
    startXfce();
  } else {
    // An empty program means trayer from PATH; only the tint depends on dark mode.
    process_->start(program.empty() ? QStringLiteral("trayer") : QString::fromStdString(program),
                    {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                     "--transparent", "true", "--alpha", "0", "--tint", dark_ ? "0x202020" : "0xe0e0e0"});
    if (!process_->waitForStarted()) problem_ = "trayer is missing (scripts/setup installs it)";
  }
  if (!ready()) return;
  // The wait also ends when the panel exits, so a crash is not waited out; trayHeld() is asked
  // again because that exit alone ends the wait.
  if (!waitFor([this] { return trayHeld() || process_->state() == QProcess::NotRunning; }) || !trayHeld()) {
    problem_ = name() + ": its tray never took the selection";
  }
}

void TrayPanel::startXfce() {
  if (bus_ == nullptr || bus_->address().isEmpty()) {
    problem_ = "no session bus for Xfce's panel";
    return;
  }
  // Its default configuration, in dark or light mode, in a home of its own.
  const fs::path config = home_.path() / "config";
  const fs::path channels = config / "xfce4" / "xfconf" / "xfce-perchannel-xml";
  fs::create_directories(channels);
  fs::create_directories(home_.path() / "data");
  fs::create_directories(home_.path() / "cache");
  fs::create_directories(home_.path() / "run");
  // Replace sets exactly owner read, write and execute (0700), the mode the XDG runtime directory
  // needs.
  fs::permissions(home_.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
  QFile defaults(QStringLiteral("/etc/xdg/xfce4/panel/default.xml"));
  if (!defaults.open(QIODevice::ReadOnly)) {
    problem_ = "xfce4-panel is missing (scripts/setup installs it)";
    return;
  }
  // The packaged default is kept, with its dark-mode line left true or turned false; if that line
  // is not there in exactly this form, the start fails rather than run in an unknown mode.
  QByteArray channel = defaults.readAll();
  const QByteArray darkMode = R"(<property name="dark-mode" type="bool" value="true"/>)";
  if (!channel.contains(darkMode)) {
    problem_ = "Xfce's default panel configuration has no dark mode";
    return;
  }
  channel.replace(darkMode,
                  dark_ ? darkMode : QByteArray(R"(<property name="dark-mode" type="bool" value="false"/>)"));
  std::ofstream(channels / "xfce4-panel.xml", std::ios::binary) << channel.toStdString();

  // The same five variables go both to the bus's activated services and to the panel itself.
  const std::map<std::string, std::string> home{
      {"HOME", home_.path().string()},
      {"XDG_CONFIG_HOME", config.string()},
      {"XDG_DATA_HOME", (home_.path() / "data").string()},
      {"XDG_CACHE_HOME", (home_.path() / "cache").string()},
      {"XDG_RUNTIME_DIR", (home_.path() / "run").string()},
  };
  // The settings daemon the panel has the bus start reads the same home.
  if (!bus_->setActivationEnvironment(home)) {
    // Set before the panel starts, since a service activated earlier would run with the old
    // environment.
    problem_ = "the bus would not start services in the panel's home";
    return;
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : home)
    environment.insert(QString::fromStdString(name), QString::fromStdString(value));
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
  // Without SESSION_MANAGER the panel finds no session manager to connect to.
  environment.remove(QStringLiteral("SESSION_MANAGER"));
  process_->setProcessEnvironment(environment);
  // Without a window manager it would wait a while for one first.
  process_->start("xfce4-panel", {"--disable-wm-check"});
  if (!process_->waitForStarted()) {
    problem_ = "xfce4-panel is missing (scripts/setup installs it)";
    return;
  }
  const QString connection = QStringLiteral("orvane-test-panel");
  {
    // A connection of its own, whose name is dropped after the scope ends.
    const QDBusConnection bus = bus_->connect(connection);
    if (!waitFor([&] { return hostRegistered(bus) || process_->state() == QProcess::NotRunning; }) ||
        !hostRegistered(bus)) {
      problem_ = "Xfce's panel never registered its StatusNotifierItem host";
    }
  }
  QDBusConnection::disconnectFromBus(connection);
}

TrayPanel::~TrayPanel() {
  // terminate() first, up to 30 s for it, then kill() and up to 5 s more.
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(30000)) process_->kill();
    process_->waitForFinished(5000);
  }
  // Services the bus started for the panel outlive it; endHelpers ends every other process on the
  // private bus.
  if (kind_ == Kind::xfce && bus_ != nullptr) bus_->endHelpers();
}

std::string TrayPanel::name() const {
  // For example "xfce-dark" or "trayer-light", as used in problem messages.
  return std::string(kind_ == Kind::xfce ? "xfce" : "trayer") + (dark_ ? "-dark" : "-light");
}

QColor TrayPanel::background() const {
  // As each draws itself here (trayer's tint through its alpha; Adwaita's panel in either mode).
  if (kind_ == Kind::xfce) return dark_ ? QColor(53, 53, 53) : QColor(246, 245, 244);
  return dark_ ? QColor(31, 31, 31) : QColor(223, 223, 223);
}

}  // namespace orvane::testing

// The desktop composition: the platform on Qt and X11, the engine on it, and a tray icon whose
// small menu stands in until the shell's status item and menus are wired in.
#include "Orvane/App/DesktopApp.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Orvane/App/PlatformEventRelay.h"
#include "Orvane/Engine/EclipseManager.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Desktop/ExitSignals.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/SingleInstance.h"
#include "Platform/Desktop/SystemLog.h"
#include "Platform/Host/LinuxSystemInfo.h"

namespace orvane {

namespace {

using platform::desktop::SystemLog;

QString stateLine(const OrvaneMain& engine) {
  switch (engine.orvaneState()) {
    case OrvaneState::on:
      return QStringLiteral("Orvane is on");
    case OrvaneState::stabilizing:
    case OrvaneState::initialising:
      return QStringLiteral("Orvane is starting…");
    case OrvaneState::eclipseMode:
      return QStringLiteral("Eclipse is on");
    case OrvaneState::off:
      break;
  }
  return engine.foundCompatibleDisplays().empty() && engine.wantsOrvaneEnabled()
             ? QStringLiteral("No compatible displays")
             : QStringLiteral("Orvane is off");
}

// The tray icon and its menu, rebuilt at each opening from the engine's state.
class Tray {
 public:
  Tray(const QIcon& icon, std::shared_ptr<OrvaneMain> engine) : engine_(std::move(engine)) {
    icon_.setIcon(icon);
    icon_.setToolTip(QStringLiteral("Orvane"));
    icon_.setContextMenu(&menu_);
    QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] { rebuild(); });
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick) engine_->toggleFromMenu();
    });
    rebuild();
    icon_.show();
  }

 private:
  void rebuild() {
    menu_.clear();
    menu_.setSeparatorsCollapsible(false);
    menu_.addAction(stateLine(*engine_))->setEnabled(false);
    menu_.addSeparator();
    menu_.addAction(engine_->wantsOrvaneEnabled() ? QStringLiteral("Turn Orvane Off") : QStringLiteral("Turn Orvane On"),
                    [this] { engine_->toggleFromMenu(); });
    QAction* eclipse = menu_.addAction(QStringLiteral("Eclipse"), [this] { engine_->eclipse().toggleEclipseMode(); });
    eclipse->setCheckable(true);
    eclipse->setChecked(engine_->orvaneState() == OrvaneState::eclipseMode);
    menu_.addSeparator();
    menu_.addAction(QStringLiteral("Quit Orvane"), [] { platform::desktop::ExitSignals::endEventLoop(); });
  }

  std::shared_ptr<OrvaneMain> engine_;
  QSystemTrayIcon icon_;
  QMenu menu_;
};

}  // namespace

int runDesktop(int argc, char** argv, const DesktopLaunch& launch) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    std::fprintf(stderr,
                 "orvane: there is no X11 display ($DISPLAY is not set). Run 'orvane --simulate [SCRIPT]' "
                 "to run the engine on a simulated Mac.\n");
    return 1;
  }
  // Under Wayland, Orvane runs through XWayland: gamma, overlays and the tray are X11 ones.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool underWayland = wayland != nullptr && wayland[0] != '\0';
  if (underWayland) ::setenv("QT_QPA_PLATFORM", "xcb", 1);

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmoss.orvane"));

  platform::desktop::SingleInstance instance;
  if (!instance.isFirst()) {
    std::fprintf(stderr, "orvane: Orvane already runs in this session; it was told about this start.\n");
    return 0;
  }
  if (underWayland) {
    SystemLog::noticeOnce("wayland",
                          "running under Wayland through XWayland: gamma tables, overlays, global shortcuts "
                          "and the brightness keys reach only X11 clients, so the boost and Eclipse may not "
                          "show on Wayland windows");
  }

  const auto resources = platform::host::FileBundle::defaultResourcesDirectory();
  platform::desktop::DesktopPlatform desktop({.simulatedDisplays = launch.simulatedDisplays, .resources = resources});
  const platform::Platform platform = desktop.platform();
  ScopedTechnicalLogEnvironment logEnvironment(TechnicalLogEnvironment{&platform.files, &platform.clock});

  // Every way out runs through the event loop, so the ramps come back.
  platform::desktop::ExitSignals exitSignals;
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                   [](QSessionManager&) { platform::desktop::ExitSignals::endEventLoop(); });

  auto engine = OrvaneMain::create(platform);
  PlatformEventRelay relay(platform, engine);

  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    SystemLog::noticeOnce("no-tray", "no system tray host is running: Orvane's icon and menu appear once one starts");
  }
  const QIcon icon(QString::fromStdString((resources / "images" / "orvane.svg").string()));
  QApplication::setWindowIcon(icon);
  Tray tray(icon, engine);
  instance.onAnotherStart([] { SystemLog::notice("Orvane was started again; this one keeps running"); });

  // A manual launch enables.
  std::weak_ptr<OrvaneMain> weak = engine;
  platform.main.post([weak] {
    if (auto e = weak.lock()) e->requestEnable(false);
  });

  const int status = QApplication::exec();
  // Quitting stops the boost (and puts the colour settings back) before anything goes.
  engine->stopOrvane();
  if (auto* eclipse = engine->eclipseIfCreated(); eclipse != nullptr && eclipse->eclipseEnabled())
    eclipse->toggleEclipseMode();
  return status;
}

}  // namespace orvane

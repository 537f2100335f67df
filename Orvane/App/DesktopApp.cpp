// The desktop composition: the platform on Qt and X11, the engine and the shell's delegate on it
// (its status item is the tray icon and its menus).
#include "Orvane/App/DesktopApp.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Orvane/App/DesktopScreenViews.h"
#include "Orvane/App/LaterStarts.h"
#include "Orvane/App/OrvaneApplication.h"
#include "Orvane/App/SimulatedDisplays.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Platform/Desktop/DesktopApplication.h"
#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Desktop/Linux/ExitSignals.h"
#include "Platform/Desktop/Linux/SingleInstance.h"
#include "Platform/Desktop/Linux/SystemLog.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/XServerLoss.h"
#include "Platform/Host/ExitDeadline.h"

namespace orvane {

namespace {

using platform::desktop::SystemLog;
using platform::host::ExitDeadline;

// The preference files' own lines: to the technical log, or to standard error once the log has
// gone (the suites' last writes are finished as the platform goes, after the log).
void reportPreferences(std::string_view line, bool isError) {
  // One line whatever the paths in it hold.
  const std::string text = loggedText(line, 1000);
  if (technicalLogEnvironment().files == nullptr) {
    std::fprintf(stderr, "orvane: %s%s\n", isError ? "ERROR " : "", text.c_str());
  } else if (isError) {
    technicalLogError(text);
  } else {
    technicalLog(text);
  }
}

}  // namespace

int runDesktop(int argc, char** argv, const DesktopLaunch& launch,
               const std::function<ApplicationSettings()>& readSettings) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    std::fprintf(stderr,
                 "orvane: there is no X11 display ($DISPLAY is not set). Run 'orvane --simulate [SCRIPT]' "
                 "to run the application on a simulated Mac.\n");
    return 1;
  }
  // One copy per session: a later start hands its request over before it touches the display.
  platform::desktop::SingleInstance instance(launch.request);
  if (!instance.isFirst()) {
    if (!instance.told()) {
      std::fprintf(stderr,
                   "orvane: Orvane already runs in this session but does not answer; this start was not "
                   "passed on.\n");
      return 1;
    }
    std::fprintf(stderr, "orvane: Orvane already runs in this session; it was told about this start.\n");
    return 0;
  }
  // Before Qt looks for a runtime folder (and makes a missing one).
  instance.lendFolderToRuntimeLookups();
  ApplicationSettings settings = readSettings ? readSettings() : ApplicationSettings{};

  // Under Wayland, Orvane runs through XWayland: gamma, overlays and the tray are X11 ones.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool underWayland = wayland != nullptr && wayland[0] != '\0';
  if (underWayland) ::setenv("QT_QPA_PLATFORM", "xcb", 1);

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmoss.orvane"));
  // The X server going first ends the program at once: of its ordinary end, only what needs no
  // X server (the ramps went with the server) is done: the preference writes still waiting get
  // what is left of the end's bound, and those dropped are named. The lock goes with the
  // process. The socket is asked for when the server goes: it listens only from the launch on.
  std::atomic<platform::desktop::DesktopPlatform*> preferenceWrites{nullptr};
  platform::desktop::XServerLoss xServerLoss([&instance, &preferenceWrites] {
    ExitDeadline::process().begin();
    technicalLogError("the X server is gone: terminating");
    if (const auto socket = instance.listeningSocket(); !socket.empty()) ::unlink(socket.c_str());
    if (auto* desktop = preferenceWrites.load()) desktop->finishPreferenceWrites();
  });
  if (underWayland) {
    SystemLog::noticeOnce("wayland",
                          "running under Wayland through XWayland: gamma tables, overlays, global shortcuts "
                          "and the brightness keys reach only X11 clients, so the boost and Eclipse may not "
                          "show on Wayland windows");
  }

  const std::filesystem::path& resources = launch.resources;
  platform::desktop::DesktopPlatform desktop(
      {.standInDisplays = launch.simulatedDisplays ? SimulatedDisplays::factory() : nullptr,
       .resources = resources,
       .launchedAtLogin = launch.launchedAtLogin,
       .preferencesReport = reportPreferences});
  const platform::Platform platform = desktop.platform();
  ScopedTechnicalLogEnvironment logEnvironment(TechnicalLogEnvironment{&platform.files, &platform.clock});
  preferenceWrites = &desktop;

  // Every way out runs through the event loop, so the ramps come back. The end's bound runs from
  // the moment it was asked for (a signal begins it in its handler).
  platform::desktop::ExitSignals exitSignals;
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
    ExitDeadline::process().begin();
    platform::desktop::ExitSignals::endEventLoop();
  });

  QApplication::setWindowIcon(QIcon(QString::fromStdString((resources / "images" / "orvane.svg").string())));
  settings.analytics.host = TallymereSetup::Host::linux;
  auto& running = desktop.application();
  {
    // The screens' QML ships with the resources; the views outlive the application that shows them.
    DesktopScreenViews screenViews(desktop.windows(), desktop.screenHost());
    OrvaneApplication application(platform, std::move(settings), {.screenHost = &screenViews});
    AppDelegate& delegate = application.delegate();
    instance.listen(
        [&delegate](platform::desktop::InstanceRequest request) { answerLaterStart(delegate, request); });
    application.launch();
    // Once the event loop runs: the tray icon exists then, and the menu's own loop does not hold
    // up the launch.
    platform.main.post([&delegate, request = launch.request] { answerOwnStart(delegate, request); });

    if (!running.hasTerminated()) QApplication::exec();
    // However the loop ended (the menu's Quit, a signal, the session's end), the end's one bound
    // starts now at the latest, and covers everything below.
    ExitDeadline::process().begin();
    // A signal or the session's end ended the loop without asking: terminate now, so that the
    // boost stops (and the colour settings come back) before anything goes. The desktop
    // platform's end puts back any ramp Orvane still holds.
    running.terminate();
  }
  // What the application wrote, its teardown included, while the log can still name what is
  // dropped.
  desktop.finishPreferenceWrites();
  preferenceWrites = nullptr;
  return running.exitStatus().value_or(0);
}

}  // namespace orvane

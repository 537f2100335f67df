#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "Orvane/App/DesktopScreenViews.h"
#include "Orvane/App/OrvaneApplication.h"
#include "Orvane/App/SimulatedDisplays.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Platform/Desktop/DesktopApplication.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Ui/QmlScreenHost.h"
#include "support/QuickScreens.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace orvane::testing {

// The whole program as `orvane --simulated-displays` runs it, in this process on the test's X
// server: the desktop platform with the screens' QML, the application launched, its files in a
// home of its own (preferences, the technical log). Terminated as the program ends.
class DesktopAppFixture {
 public:
  // `resources`: the build's; `preferences`: the standard suite's file before launch (a JSON
  // object); nullopt: a fresh install.
  DesktopAppFixture(const std::filesystem::path& resources, std::optional<std::string> preferences)
      : home_("HOME", home.path().string()),
        config_("XDG_CONFIG_HOME", (home.path() / "config").string()),
        data_("XDG_DATA_HOME", (home.path() / "data").string()) {
    std::filesystem::create_directories(preferencesFolder());
    if (preferences) std::ofstream(preferencesFolder() / "com.quillmoss.orvane.json") << *preferences;
    desktop = std::make_unique<platform::desktop::DesktopPlatform>(platform::desktop::DesktopOptions{
        .standInDisplays = SimulatedDisplays::factory(),
        .resources = resources,
        .preferencesFolder = preferencesFolder(),
        .quickScreens = quickScreensInProcess(),
    });
    platform = std::make_unique<platform::Platform>(desktop->platform());
    log = std::make_unique<ScopedTechnicalLogEnvironment>(TechnicalLogEnvironment{&platform->files, &platform->clock});
    // The trigger windows are shown as under a compositing manager (the boost needs them).
    desktop->windows().setCompositorOverride(true);
    desktop->screenHost().setAnimationsEnabled(false);
    views = std::make_unique<DesktopScreenViews>(desktop->windows(), desktop->screenHost());
    // The engine's real-clock wait for extended range is lifted: on a crowded machine a boost
    // the simulated displays answer could outlast it, and the alert that follows would block
    // whatever the test does next. The give-up itself is tested on virtual time.
    app = std::make_unique<OrvaneApplication>(
        *platform, ApplicationSettings{},
        OrvaneApplication::Options{.screenHost = views.get(), .hdrGateDeadline = std::chrono::hours(1)});
    app->launch();
  }

  ~DesktopAppFixture() {
    desktop->application().terminate();
    app.reset();
    views.reset();
    log.reset();
    platform.reset();
    desktop.reset();
    // The program's end asked Qt's event loop to quit, with none running: until a loop runs
    // again, every nested loop (a menu's) would end at once. One turn of a loop clears it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  std::filesystem::path preferencesFolder() const { return home.path() / "config" / "orvane"; }
  AppDelegate& delegate() { return app->delegate(); }

  TemporaryFolder home;

 private:
  ScopedVariable home_, config_, data_;

 public:
  std::unique_ptr<platform::desktop::DesktopPlatform> desktop;
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<ScopedTechnicalLogEnvironment> log;
  std::unique_ptr<DesktopScreenViews> views;
  std::unique_ptr<OrvaneApplication> app;
};

}  // namespace orvane::testing

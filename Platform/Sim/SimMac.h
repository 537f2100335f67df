#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Http.h"
#include "Platform/Notifications.h"
#include "Platform/Platform.h"
#include "Platform/Sim/InMemoryPreferences.h"
#include "Platform/Sim/SimAlerts.h"
#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimApplicationFolders.h"
#include "Platform/Sim/SimChildProcesses.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimInput.h"
#include "Platform/Sim/SimLoginItems.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimMedia.h"
#include "Platform/Sim/SimPower.h"
#include "Platform/Sim/SimPrivilegedScripts.h"
#include "Platform/Sim/SimScreenLock.h"
#include "Platform/Sim/SimSettingsWindows.h"
#include "Platform/Sim/SimShapeLayers.h"
#include "Platform/Sim/SimSoftwareUpdates.h"
#include "Platform/Sim/SimStatusBar.h"
#include "Platform/Sim/SimSystem.h"
#include "Platform/Sim/SimTrace.h"
#include "Platform/Sim/SimWindowServer.h"
#include "Platform/Sim/SimWindows.h"
#include "Platform/Sim/SimWorkspace.h"

namespace orvane::sim {

// The simulated Mac: one of each simulated service on one virtual clock, handed out as a
// platform::Platform. Real files live in a private temporary folder (removed with the SimMac);
// HTTP is the host client (tests talk to a loopback server). Build a fresh one per test.
class SimMac {
 public:
  explicit SimMac(std::int64_t startUnixMillis = SimMainLoop::kDefaultStartUnixMillis,
                  int utcOffsetSeconds = 0);
  ~SimMac();
  SimMac(const SimMac&) = delete;
  SimMac& operator=(const SimMac&) = delete;

  // A portable Mac with its built-in XDR panel: "Built-in Retina Display", id 1, potential 16,
  // frame (0, 0, 1512, 982).
  static std::unique_ptr<SimMac> portableWithXdr();

  platform::Platform platform();

  // Displays
  SimScreenRef addBuiltInXdr(DisplayId id = 1, Rect frame = {0, 0, 1512, 982});
  // "Pro Display XDR", potential 10, to the right of the built-in panel by default.
  SimScreenRef addProDisplayXdr(DisplayId id = 3, Rect frame = {1512, 0, 3008, 1692});
  SimScreenRef addScreen(ScreenSpec spec) { return displays_.add(std::move(spec)); }
  SimScreenRef screen(DisplayId id) const { return displays_.screen(id); }

  // Time
  void advance(Ticks d) { loop_.advance(d); }
  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> d) {
    loop_.advance(std::chrono::duration_cast<Ticks>(d));
  }
  void advanceSeconds(double seconds) { loop_.advanceSeconds(seconds); }
  void runReady() { loop_.runReady(); }

  // The screen locks or unlocks (observers hear it at the next runReady/advance).
  void lock() { screenLock_.lock(); }
  void unlock() { screenLock_.unlock(); }

  // From now on, every post of these names on the default centre is traced as "post <name>",
  // before the post reaches observers registered later.
  void traceNotifications(std::initializer_list<std::string> names);

  // Services
  SimMainLoop& loop() { return loop_; }
  SimTrace& trace() { return trace_; }
  platform::NotificationCenter& center() { return center_; }
  SimScreenLock& screenLock() { return screenLock_; }
  InMemoryPreferencesSuites& preferences() { return preferences_; }
  SimDisplays& displays() { return displays_; }
  SimWindows& windows() { return windows_; }
  SimMedia& media() { return media_; }
  SimAlerts& alerts() { return alerts_; }
  SimWorkspace& workspace() { return workspace_; }
  SimWindowServer& windowServer() { return windowServer_; }
  SimSystemInfo& system() { return system_; }
  SimBundle& bundle() { return bundle_; }
  SimFileSystem& files() { return *files_; }
  platform::HttpClient& http() { return httpOverride_ != nullptr ? *httpOverride_ : *http_; }
  // HTTP goes to this client instead of the host's (null: the host's again). Platforms handed
  // out before keep the client they had.
  void setHttpClient(platform::HttpClient* client) { httpOverride_ = client; }
  SimLoginItems& loginItems() { return loginItems_; }
  SimPower& power() { return power_; }
  SimApplication& application() { return application_; }
  SimApplicationFolders& applicationFolders() { return applicationFolders_; }
  SimChildProcesses& processes() { return processes_; }
  SimPrivilegedScripts& privilegedScripts() { return privilegedScripts_; }
  SimSettingsWindows& settingsWindows() { return settingsWindows_; }
  SimCrashReporter& crashReporter() { return crashReporter_; }
  SimUpdater& updater() { return updater_; }
  // The menu bar (status items and their menus), input (pointer, hot keys, system-defined
  // events) and shape layers. The status-bar icons are in the asset catalogue.
  SimStatusBar& statusBar() { return statusBar_; }
  SimInput& input() { return input_; }
  SimShapeLayers& shapeLayers() { return shapeLayers_; }

 private:
  SimMainLoop loop_;
  SimTrace trace_;
  platform::NotificationCenter center_;
  InMemoryPreferencesSuites preferences_;
  SimDisplays displays_;
  SimScreenLock screenLock_;
  SimWindows windows_;
  SimMedia media_;
  SimAlerts alerts_;
  SimWorkspace workspace_;
  SimWindowServer windowServer_;
  SimSystemInfo system_;
  SimBundle bundle_;
  std::unique_ptr<SimFileSystem> files_;
  std::unique_ptr<platform::HttpClient> http_;
  platform::HttpClient* httpOverride_ = nullptr;
  SimLoginItems loginItems_;
  SimPower power_;
  SimApplication application_;
  SimApplicationFolders applicationFolders_;
  SimChildProcesses processes_;
  SimPrivilegedScripts privilegedScripts_;
  SimSettingsWindows settingsWindows_;
  SimCrashReporter crashReporter_;
  SimUpdater updater_;
  SimInput input_;
  SimStatusBar statusBar_;
  SimShapeLayers shapeLayers_;
  std::vector<platform::Observation> tracedNotifications_;
};

}  // namespace orvane::sim

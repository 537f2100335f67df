/*
 * Builds one simulated Mac. The constructor wires every service to the shared main loop, trace and
 * window service. The file service wraps the host's POSIX files, HTTP uses the host curl client,
 * and platform() hands out all the services. Members are built in declaration order, so loop_,
 * trace_, displays_ and windows_ already exist when the services given them are built.
 */
#include "Platform/Sim/SimMac.h"

#include "Platform/Host/CurlHttpClient.h"
#include "Platform/Host/PosixFileSystem.h"

namespace orvane::sim {

SimMac::SimMac(std::int64_t startUnixMillis, int utcOffsetSeconds)
    : loop_(startUnixMillis, utcOffsetSeconds),
      displays_(loop_, loop_, trace_),
      screenLock_(loop_, trace_),
      windows_(loop_, displays_, trace_),
      media_(windows_, trace_),
      alerts_(loop_, trace_),
      workspace_(loop_, trace_),
      files_(std::make_unique<SimFileSystem>(std::make_unique<platform::host::PosixFileSystem>())),
      http_(std::make_unique<platform::host::CurlHttpClient>()),
      loginItems_(trace_),
      power_(loop_, trace_),
      application_(windows_, trace_),
      applicationFolders_(trace_),
      processes_(trace_),
      privilegedScripts_(trace_),
      settingsWindows_(loop_, windows_),
      crashReporter_(trace_),
      updater_(trace_),
      input_(loop_, trace_),
      statusBar_(loop_, trace_, windows_),
      shapeLayers_(loop_, trace_) {
  // The status-bar icons, drawn at 22 x 22 points from larger artwork ("orvane-icon-colored" is
  // in the catalogue already).
  for (const char* name : {"orvane-sun.min-50", "orvane-sun.min-70", "orvane-sun.min-90",
                           "orvane-icon-colored-black"}) {
    // 44 x 44 is twice the 22-point drawing size in each direction.
    windows_.setNamedImage(name, Size{44, 44});
  }
}

SimMac::~SimMac() {
  // Ends the tracing observers before any service is destroyed.
  tracedNotifications_.clear();
}

std::unique_ptr<SimMac> SimMac::portableWithXdr() {
  // Default start time and UTC offset, with the built-in panel at its default id 1 and frame.
  auto mac = std::make_unique<SimMac>();
  mac->addBuiltInXdr();
  return mac;
}

// .http is taken from http() now, so a later setHttpClient does not reach a Platform already
// handed out.
platform::Platform SimMac::platform() {
  return platform::Platform{
      .clock = loop_,
      .main = loop_,
      .center = center_,
      .preferences = preferences_,
      .screens = displays_,
      .screenLock = screenLock_,
      .displays = displays_,
      .brightness = displays_,
      .windows = windows_,
      .gpu = windows_,
      .media = media_,
      .alerts = alerts_,
      .workspace = workspace_,
      .windowServer = windowServer_,
      .system = system_,
      .bundle = bundle_,
      .files = *files_,
      .http = http(),
      .loginItems = loginItems_,
      .powerSources = power_,
      .lowPowerMode = power_,
      .application = application_,
      .applicationFolders = applicationFolders_,
      .processes = processes_,
      .privilegedScripts = privilegedScripts_,
      .settingsWindows = settingsWindows_,
      .crashReporter = crashReporter_,
      .updater = updater_,
      .statusBar = statusBar_,
      .input = input_,
      .shapeLayers = shapeLayers_,
  };
}

SimScreenRef SimMac::addBuiltInXdr(DisplayId id, Rect frame) {
  return displays_.add(ScreenSpec::builtInXdr(id, frame));
}

SimScreenRef SimMac::addProDisplayXdr(DisplayId id, Rect frame) {
  return displays_.add(ScreenSpec::proDisplayXdr(id, frame));
}

// Each name gets its own observer. Calling again with a name adds another observer alongside the
// first. The observations are kept until the SimMac is destroyed.
void SimMac::traceNotifications(std::initializer_list<std::string> names) {
  for (const auto& name : names) {
    tracedNotifications_.push_back(center_.addObserver(
        name, [this](const platform::Notification& note) { trace_.record("post " + note.name); }));
  }
}

}  // namespace orvane::sim

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Platform.h"

namespace orvane {

// Offers to move the application into an Applications folder when it was started from anywhere
// else (straight from a download), then copies it there, asking for an administrator password
// when the folder is not writable, removes the old copy, clears the download quarantine of the
// new one and starts it once this process has ended. Everything visible is one alert; every
// failure is silent. Keeps no state: a user who declines is asked again at the next launch.
class AppMover {
 public:
  // How the privileged install ended.
  struct InstallResult {
    bool cancelled = false;
    bool succeeded = false;
    friend bool operator==(const InstallResult&, const InstallResult&) = default;
  };

  static constexpr const char* kSystemApplications = "/System/Applications";

  // The whole offer, on the main loop; returns when it is over (the process may be ending).
  static void moveIfNecessary(const platform::Platform& platform);

  // The bundle path begins, as text, with one of the application folders, or one of its
  // components is "Applications".
  static bool isInApplicationsFolder(std::string_view bundlePath, const std::vector<std::string>& applicationDirectories);
  // The existing application folder (links resolved, the system's own excepted) with the most
  // entries; on a tie, the one later in the system's list.
  static std::optional<std::string> preferredApplicationsFolder(const platform::ApplicationFolders& folders);
  static bool isApplicationRunning(const platform::Workspace& workspace, std::string_view bundlePath);
  // A destination that is the source, lies inside it or holds it once links are resolved: moving
  // there would remove the running copy.
  static bool destinationOverlapsSource(const platform::ApplicationFolders& folders, const std::string& source,
                                        const std::string& destination);

  // Removes the destination and, only when that worked, copies the source there, with
  // administrator privileges.
  static InstallResult authorizedInstall(platform::PrivilegedScripts& scripts, const std::string& source,
                                         const std::string& destination);
  // Clears the quarantine of the new copy, then starts a shell that opens it once this process
  // is gone, and calls the completion (from the thread the first child's end is reported on).
  static void relaunch(platform::ChildProcesses& processes, const std::string& destination,
                       std::function<void()> completion);

  // The texts the two scripts are made of.
  // A single-quoted word of the shell that stands for exactly `text`.
  static std::string shellQuoted(std::string_view text);
  // `text` as the inside of a string literal of the system's scripting language.
  static std::string scriptStringEscaped(std::string_view text);
  static std::string authorizedInstallScript(const std::string& source, const std::string& destination);
  static std::string relaunchCommand(std::int32_t processId, const std::string& destination);
  static std::string informativeText(std::optional<std::string> applicationName, bool needsAuthorization);
};

}  // namespace orvane

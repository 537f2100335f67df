#pragma once

#include "Platform/Alerts.h"
#include "Platform/PrivilegedScripts.h"
#include "Platform/SoftwareUpdates.h"

namespace orvane::platform::host {

// No crash reporter on Linux: the system's own crash handling (core dumps, the journal) keeps
// what a crash leaves.
class NoCrashReporter final : public CrashReporter {
 public:
  void start() override {}
};

// On Linux the program is updated by the system's package manager, never by itself: there is
// nothing to start, and a check the user asks for says so in an alert.
class PackageManagerUpdater final : public Updater {
 public:
  static constexpr const char* kMessage = "Updates come through your package manager";
  static constexpr const char* kInformative =
      "Orvane is installed and updated by your system's package manager. Use it to check for a "
      "newer version.";

  explicit PackageManagerUpdater(Alerts& alerts) : alerts_(alerts) {}
  void start() override {}
  void checkForUpdates() override {
    alerts_.runModal({.style = AlertStyle::Informational, .messageText = kMessage,
                      .informativeText = kInformative, .buttons = {"OK"}});
  }

 private:
  Alerts& alerts_;
};

// No scripting language with administrator privileges here: no script can be made.
class NoPrivilegedScripts final : public PrivilegedScripts {
 public:
  ScriptOutcome runWithAdministratorPrivileges(const std::string& scriptSource) override {
    (void)scriptSource;
    return {.created = false};
  }
};

}  // namespace orvane::platform::host

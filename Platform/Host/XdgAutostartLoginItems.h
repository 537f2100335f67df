#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Host/XdgDirectories.h"
#include "Platform/LoginItems.h"

namespace orvane::platform::host {

// Launch at login on a Linux desktop: an XDG autostart entry "<bundle identifier>.desktop" in
// the user's autostart folder, which the session starts at login. It plays the part of the
// main-application service: registered and enabled while the entry exists, parses and is neither
// hidden nor disabled; registering writes the entry atomically, unregistering deletes it.
//
// The entry starts the program with kLaunchedAtLoginArgument, so that the program can tell a
// launch at login from a manual one (the time since boot cannot: a session often starts minutes
// after the machine). Entries of older versions ran it through `env` with
// kOlderLaunchedAtLoginVariable=1, which took any argument holding "=" for an assignment; they
// still count.
class XdgAutostartLoginItems final : public LoginItems {
 public:
  static constexpr std::string_view kLaunchedAtLoginArgument = "--autostart";
  static constexpr std::string_view kOlderLaunchedAtLoginVariable = "ORVANE_AUTOSTART";

  // executable: the installed program, by its absolute path.
  XdgAutostartLoginItems(std::filesystem::path autostartFolder, std::filesystem::path executable,
                         std::string bundleIdentifier, std::string applicationName = "Orvane");

  // <config home>/autostart (see xdgConfigHome).
  static std::optional<std::filesystem::path> defaultAutostartFolder(const EnvLookup& env);
  static std::optional<std::filesystem::path> defaultAutostartFolder();
  // The running program's own file; nullopt when the system does not say.
  static std::optional<std::filesystem::path> currentExecutable();

  // Always there: the autostart entry is this system's main-application service.
  bool isMainAppServiceAvailable() const override { return true; }
  // Enabled for an entry that exists, is UTF-8 throughout, parses and is neither Hidden=true nor
  // X-GNOME-Autostart-enabled=false; not registered otherwise.
  LoginItemStatus mainAppStatus() const override;
  // False when the program's path is not absolute, is not UTF-8 (desktops refuse such an entry)
  // or holds "%" (GLib's desktops look for the program with the escape still in its path), or
  // the entry cannot be written.
  bool registerMainApp() override;
  // A missing entry is success.
  bool unregisterMainApp() override;
  // Older systems' switch; here the same as registering or unregistering.
  bool setLoginItemEnabled(std::string_view bundleIdentifier, bool enabled) override;

  std::filesystem::path entryPath() const;
  // The entry's whole text.
  std::string entryText() const;

  // The keys of the "Desktop Entry" group, or nullopt when the text is not a desktop entry
  // (a line that is neither blank, a comment, a group header nor Key=Value; keys before the
  // first group; a first group other than "Desktop Entry").
  static std::optional<std::map<std::string, std::string>> parseDesktopEntry(std::string_view text);
  // One argument of an Exec key, quoted by the Desktop Entry rules and escaped as a string value.
  static std::string execArgument(std::string_view argument);

 private:
  std::filesystem::path folder_;
  std::filesystem::path executable_;
  std::string bundleIdentifier_;
  std::string applicationName_;
};

}  // namespace orvane::platform::host

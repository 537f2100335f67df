/*
 * Manages one XDG autostart entry, <folder>/<bundleIdentifier>.desktop, which starts the
 * executable with kLaunchedAtLoginArgument at login. registerMainApp writes entryText atomically
 * and synced, and unregisterMainApp removes the file. mainAppStatus reads the file back through
 * parseDesktopEntry to decide whether it counts as enabled. execArgument and parseDesktopEntry are
 * static helpers for the text format, and the default folder comes from the XDG config home.
 */
#include "Platform/Host/XdgAutostartLoginItems.h"

#include <system_error>
#include <utility>

#include "Platform/Host/PosixFileSystem.h"
#include "Platform/TextFiles.h"
#include "Platform/Unicode.h"

namespace orvane::platform::host {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDesktopEntryGroup = "Desktop Entry";

bool isKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// "Key" or "Key[locale]".
bool isValidKey(std::string_view key) {
  if (const auto open = key.find('['); open != std::string_view::npos) {
    // A locale must be non-empty: "Name[de]" passes, while "Name[]" fails because open + 1 equals
    // size - 1; the locale's characters are not checked.
    if (key.back() != ']' || open + 1 >= key.size() - 1) return false;
    key = key.substr(0, open);
  }
  if (key.empty()) return false;
  for (const char c : key) {
    if (!isKeyCharacter(c)) return false;
  }
  return true;
}

}  // namespace

XdgAutostartLoginItems::XdgAutostartLoginItems(fs::path autostartFolder, fs::path executable,
                                               std::string bundleIdentifier, std::string applicationName)
    : folder_(std::move(autostartFolder)),
      executable_(std::move(executable)),
      bundleIdentifier_(std::move(bundleIdentifier)),
      applicationName_(std::move(applicationName)) {}

std::optional<fs::path> XdgAutostartLoginItems::defaultAutostartFolder(const EnvLookup& env) {
  if (auto config = xdgConfigHome(env)) return *config / "autostart";
  return std::nullopt;
}

std::optional<fs::path> XdgAutostartLoginItems::defaultAutostartFolder() {
  if (auto config = xdgConfigHome()) return *config / "autostart";
  return std::nullopt;
}

std::optional<fs::path> XdgAutostartLoginItems::currentExecutable() {
  std::error_code error;
  // The link names this process's own program file; a non-absolute target is treated as unknown.
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  if (error || !path.is_absolute()) return std::nullopt;
  return path;
}

fs::path XdgAutostartLoginItems::entryPath() const {
  return folder_ / (bundleIdentifier_ + ".desktop");
}

// Worked example: 100% first becomes "100%" in quotes, then "100%%"; x$ becomes "x\$" and then
// "x\\$".
std::string XdgAutostartLoginItems::execArgument(std::string_view argument) {
  // The quoting rule: inside double quotes, ", `, $ and \ take a backslash.
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Then the value rules: % is a field code unless doubled, and the string escapes come on top
  // of the quoting (so a literal backslash ends up as four).
  std::string value;
  for (const char c : quoted) {
    switch (c) {
      case '%': value += "%%"; break;
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

std::string XdgAutostartLoginItems::entryText() const {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + applicationName_ + "\n";
  // The executable is quoted, while the launch argument is appended as it stands.
  text += "Exec=" + execArgument(executable_.native()) + " " + std::string(kLaunchedAtLoginArgument) + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

std::optional<std::map<std::string, std::string>> XdgAutostartLoginItems::parseDesktopEntry(std::string_view text) {
  std::map<std::string, std::string> keys;
  std::optional<std::string> group;
  bool firstGroupSeen = false;
  std::size_t start = 0;
  // The <= test lets a last line without a newline be read; each path out of the loop breaks once
  // end reaches the text's size. Empty text ends with no group and is refused.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string trimmed = trimmedAscii(line);
    if (trimmed.empty() || trimmed.front() == '#') {
      if (end == text.size()) break;
      continue;
    }
    if (trimmed.front() == '[') {
      // "[" and "[]" are refused as malformed.
      if (trimmed.back() != ']' || trimmed.size() < 3) return std::nullopt;
      group = trimmed.substr(1, trimmed.size() - 2);
      // Only the first group must be Desktop Entry; later groups are allowed, but their keys are
      // not kept.
      if (!firstGroupSeen && *group != kDesktopEntryGroup) return std::nullopt;
      firstGroupSeen = true;
    } else {
      // The = is found in the untrimmed line and then both sides are trimmed. A key line before
      // any group refuses the whole entry, and so does an invalid key in any group.
      const auto equals = line.find('=');
      if (!group || equals == std::string_view::npos) return std::nullopt;
      const std::string key = trimmedAscii(line.substr(0, equals));
      if (!isValidKey(key)) return std::nullopt;
      // A repeated key keeps its last value.
      if (*group == kDesktopEntryGroup) keys[key] = trimmedAscii(line.substr(equals + 1));
    }
    if (end == text.size()) break;
  }
  if (!firstGroupSeen) return std::nullopt;
  return keys;
}

LoginItemStatus XdgAutostartLoginItems::mainAppStatus() const {
  const auto text = readSmallFile(entryPath());
  // A missing, oversized, non-UTF-8 or malformed file all count as not registered.
  if (!text || !isValidUtf8(*text)) return LoginItemStatus::notRegistered;
  const auto keys = parseDesktopEntry(*text);
  if (!keys) return LoginItemStatus::notRegistered;
  const auto value = [&](const char* key) -> std::string {
    auto it = keys->find(key);
    return it == keys->end() ? std::string() : it->second;
  };
  // Absent keys count as enabled; only Hidden=true or X-GNOME-Autostart-enabled=false turn the
  // entry off.
  if (value("Hidden") == "true" || value("X-GNOME-Autostart-enabled") == "false") {
    return LoginItemStatus::notRegistered;
  }
  return LoginItemStatus::enabled;
}

bool XdgAutostartLoginItems::registerMainApp() {
  // Desktops refuse an entry that is not UTF-8, and GLib's looks for a program path holding
  // "%" as it is written ("%%"), so finds none: either would never start while reading as on.
  const std::string& path = executable_.native();
  // A '/' in the bundle identifier would put the entry outside folder_, and an empty one would
  // name it ".desktop".
  if (!executable_.is_absolute() || !isValidUtf8(path) || path.find('%') != std::string::npos ||
      bundleIdentifier_.empty() || bundleIdentifier_.find('/') != std::string::npos) {
    return false;
  }
  std::error_code error;
  // Missing autostart folders are created first; already existing ones are no error.
  fs::create_directories(folder_, error);
  if (error) return false;
  // Synced: an entry half written when the power fails would silently stop the launch at login.
  PosixFileSystem files(PosixFileSystem::Durability::Synced);
  return files.replaceAtomically(entryPath(), entryText());
}

bool XdgAutostartLoginItems::unregisterMainApp() {
  std::error_code error;
  // Removing an entry that does not exist sets no error, so unregistering twice still succeeds.
  fs::remove(entryPath(), error);
  return !error;
}

// The item name is ignored: there is only the main app's entry.
bool XdgAutostartLoginItems::setLoginItemEnabled(std::string_view, bool enabled) {
  return enabled ? registerMainApp() : unregisterMainApp();
}

}  // namespace orvane::platform::host

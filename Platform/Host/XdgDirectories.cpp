/*
 * Resolves the user's configuration and state folders from an environment lookup, taking the XDG
 * variable first and HOME second, and accepting only absolute paths. The lookup is a parameter so
 * that any variable source can be supplied. The parameterless configuration lookup reads the
 * process environment and, only when that gives nothing usable, asks the account database for the
 * home folder.
 */
#include "Platform/Host/XdgDirectories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace orvane::platform::host {

namespace fs = std::filesystem;

std::optional<std::string> processEnvironment(std::string_view name) {
  // getenv needs a NUL-terminated name, so the view is copied into a std::string; an unset
  // variable gives nullopt.
  if (const char* value = std::getenv(std::string(name).c_str())) return std::string(value);
  return std::nullopt;
}

std::optional<fs::path> xdgConfigHome(const EnvLookup& env) {
  // A relative value such as "cfg" is skipped rather than joined onto the working directory, and
  // the lookup falls through to HOME.
  if (auto config = env("XDG_CONFIG_HOME"); config && fs::path(*config).is_absolute()) return fs::path(*config);
  if (auto home = env("HOME"); home && fs::path(*home).is_absolute()) return fs::path(*home) / ".config";
  return std::nullopt;
}

std::optional<fs::path> xdgStateHome(const EnvLookup& env) {
  if (auto state = env("XDG_STATE_HOME"); state && fs::path(*state).is_absolute()) return fs::path(*state);
  if (auto home = env("HOME"); home && fs::path(*home).is_absolute()) return fs::path(*home) / ".local" / "state";
  return std::nullopt;
}

std::optional<fs::path> xdgConfigHome() {
  if (auto fromEnvironment = xdgConfigHome(processEnvironment)) return fromEnvironment;
  // No usable HOME: the account database knows the home folder.
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // The account's strings live in buffer, so they are used before it goes; a zero result with
  // found null means no entry for this user id, and a too-small buffer gives a non-zero result,
  // both ending in nullopt.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && fs::path(found->pw_dir).is_absolute()) {
    return fs::path(found->pw_dir) / ".config";
  }
  return std::nullopt;
}

}  // namespace orvane::platform::host

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform {

// How a privileged script ended.
struct ScriptOutcome {
  // False: the system could not make a script of the source (nothing ran).
  bool created = false;
  // Ran to its end without an error.
  bool succeeded = false;
  // The error's number, when it failed with one (-128: the user cancelled the password prompt).
  std::optional<std::int64_t> errorNumber{};
};

inline constexpr std::int64_t kScriptUserCancelled = -128;

// Scripts in the system's scripting language, run with administrator privileges after the
// system asks the user for a password. Blocks until the script ends. Main loop only.
class PrivilegedScripts {
 public:
  virtual ~PrivilegedScripts() = default;
  virtual ScriptOutcome runWithAdministratorPrivileges(const std::string& scriptSource) = 0;
};

}  // namespace orvane::platform

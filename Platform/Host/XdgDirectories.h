#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::host {

// Looks up an environment variable; tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> processEnvironment(std::string_view name);

// The user's configuration folder: $XDG_CONFIG_HOME when that is an absolute path, else
// $HOME/.config when HOME is; nullopt when neither is known.
std::optional<std::filesystem::path> xdgConfigHome(const EnvLookup& env);
// The same from the process's environment, falling back to the account's home folder.
std::optional<std::filesystem::path> xdgConfigHome();
// The user's state folder: $XDG_STATE_HOME when that is an absolute path, else
// $HOME/.local/state when HOME is; nullopt when neither is known.
std::optional<std::filesystem::path> xdgStateHome(const EnvLookup& env);

}  // namespace orvane::platform::host

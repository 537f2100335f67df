#include "Platform/Host/ResourcesFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "Platform/Host/LinuxSystemInfo.h"
#include "Platform/Host/XdgDirectories.h"

namespace orvane::platform::host {

namespace {

namespace fs = std::filesystem;

// Bounds of the check below: a link that loops, or a variable naming a large tree, is refused
// instead of walked for long.
constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxEntries = 10000;

ResourcesFolder refused(std::string problem) { return {{}, std::move(problem)}; }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::optional<std::string> untrusted(const fs::path& path, const struct stat& facts, const std::vector<uid_t>& owners) {
  if (std::find(owners.begin(), owners.end(), facts.st_uid) == owners.end()) {
    return quoted(path) + " belongs to another user (uid " + std::to_string(facts.st_uid) + ")";
  }
  if ((facts.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(facts.st_mode & 07777));
    return quoted(path) + " is writable by other users (mode " + mode + ")";
  }
  return std::nullopt;
}

// The path (its target, for a link) and, for a folder, everything below it.
std::optional<std::string> untrustedTree(const fs::path& path, const std::vector<uid_t>& owners, int depth,
                                         std::size_t& entries) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) return quoted(path) + " cannot be checked: " + std::strerror(errno);
  if (auto problem = untrusted(path, facts, owners)) return problem;
  if (!S_ISDIR(facts.st_mode)) return std::nullopt;
  if (depth >= kMaxDepth) return quoted(path) + " lies more than " + std::to_string(kMaxDepth) + " folders deep";
  std::error_code error;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    if (++entries > kMaxEntries) return "they hold more than " + std::to_string(kMaxEntries) + " files";
    if (auto problem = untrustedTree(it->path(), owners, depth + 1, entries)) return problem;
  }
  if (error) return quoted(path) + " cannot be read: " + error.message();
  return std::nullopt;
}

bool holdsInfo(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "Info.json", error);
}

}  // namespace

ResourcesFolder ResourcesFolder::locate(const std::optional<fs::path>& program,
                                        const std::optional<std::string>& variable) {
  // A relative program path would make the layout relative to the working directory.
  const bool programKnown = program && program->is_absolute();
  std::vector<uid_t> owners{::geteuid(), 0};
  struct stat programFacts {};
  if (programKnown && ::stat(program->c_str(), &programFacts) == 0) owners.push_back(programFacts.st_uid);

  fs::path folder;
  if (variable && !variable->empty()) {
    folder = *variable;
    if (!folder.is_absolute()) {
      return refused("$ORVANE_RESOURCES must be an absolute path, not " + quoted(folder));
    }
    if (!holdsInfo(folder)) return refused("$ORVANE_RESOURCES names " + quoted(folder) + ", which holds no Info.json");
  } else {
    if (!programKnown) {
      return refused("the program's own file is unknown, so its resources cannot be found; "
                     "set $ORVANE_RESOURCES to their absolute path");
    }
    const fs::path here = program->parent_path();
    const fs::path candidates[] = {here / "resources", here.parent_path() / "resources",
                                   here.parent_path() / "share" / "orvane"};
    for (const auto& candidate : candidates) {
      if (holdsInfo(candidate)) {
        folder = candidate;
        break;
      }
    }
    if (folder.empty()) {
      return refused("no resources found for " + quoted(*program) + ": none of " + quoted(candidates[0]) + ", " +
                     quoted(candidates[1]) + " and " + quoted(candidates[2]) +
                     " holds Info.json (or set $ORVANE_RESOURCES to their absolute path)");
    }
  }
  std::size_t entries = 0;
  if (auto problem = untrustedTree(folder, owners, 0, entries)) {
    return refused("the resources in " + quoted(folder) + " are not used: " + *problem);
  }
  return {folder, {}};
}

ResourcesFolder ResourcesFolder::locate() {
  return locate(FileBundle::currentProgram(), processEnvironment("ORVANE_RESOURCES"));
}

}  // namespace orvane::platform::host

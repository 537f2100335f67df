#include "Platform/Host/TrustedFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <system_error>

#include "Platform/Host/LinuxSystemInfo.h"

namespace orvane::platform::host {

namespace {

namespace fs = std::filesystem;

// Bounds of the walk: a link that loops, or a tree too large to be the program's own, is refused
// instead of walked for long.
constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxEntries = 10000;
// As the system's own bound on the links one path may follow.
constexpr int kMaxLinks = 40;

std::string quotedPath(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

std::string cannotBeChecked(const fs::path& path) {
  return quotedPath(path) + " cannot be checked: " + std::strerror(errno);
}

// One check: a resolution and, below a folder, its walk.
class Walk {
 public:
  explicit Walk(const std::vector<uid_t>& owners) : owners_(owners) {}

  // The real path of absolute `path` in `real`, every folder and link on the way checked; or why not.
  std::optional<std::string> resolve(const fs::path& path, fs::path& real) {
    int links = 0;
    std::deque<std::string> pending;
    for (const auto& name : path.relative_path()) pending.push_back(name.native());
    fs::path current = "/";
    struct stat facts {};
    if (::lstat("/", &facts) != 0) return cannotBeChecked("/");
    if (auto problem = onTheWay(current, facts)) return problem;
    while (!pending.empty()) {
      const std::string name = std::move(pending.front());
      pending.pop_front();
      if (name.empty() || name == ".") continue;
      // `current` holds no link: its parent is the one the system goes back to.
      if (name == "..") {
        current = current.parent_path();
        continue;
      }
      const fs::path next = current / name;
      if (::lstat(next.c_str(), &facts) != 0) return cannotBeChecked(next);
      if (S_ISLNK(facts.st_mode)) {
        if (++links > kMaxLinks)
          return quotedPath(path) + " leads through more than " + std::to_string(kMaxLinks) + " links";
        // In a sticky folder, whoever owns a link may put another in its place.
        if (auto problem = untrustedOwner(next, facts)) return problem;
        std::error_code error;
        const fs::path target = fs::read_symlink(next, error);
        if (error) return quotedPath(next) + " cannot be read: " + error.message();
        const auto names = target.relative_path();
        pending.insert(pending.begin(), names.begin(), names.end());
        if (target.is_absolute()) current = "/";
        continue;
      }
      current = next;
      // A folder passed through (a last name still followed by ".." is one too).
      if (!pending.empty()) {
        if (auto problem = onTheWay(current, facts)) return problem;
      }
    }
    real = current;
    return std::nullopt;
  }

  // `path` itself and, for a folder, everything below it; a link is resolved and what it leads
  // to checked the same way.
  std::optional<std::string> tree(const fs::path& path, int depth) {
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0) return cannotBeChecked(path);
    if (!S_ISLNK(facts.st_mode)) return below(path, facts, depth);
    fs::path real;
    std::optional<std::string> problem = resolve(path, real);
    if (!problem)
      problem = ::lstat(real.c_str(), &facts) != 0 ? cannotBeChecked(real) : below(real, facts, depth);
    if (problem) *problem += " (reached through the link " + quotedPath(path) + ")";
    return problem;
  }

 private:
  std::optional<std::string> untrustedOwner(const fs::path& path, const struct stat& facts) const {
    if (std::find(owners_.begin(), owners_.end(), facts.st_uid) != owners_.end()) return std::nullopt;
    return quotedPath(path) + " belongs to another user (uid " + std::to_string(facts.st_uid) + ")";
  }

  static std::string writable(const fs::path& path, const struct stat& facts) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(facts.st_mode & 07777));
    return quotedPath(path) + " is writable by other users (mode " + mode + ")";
  }

  // What no link leads to any more: itself, and everything below a folder.
  std::optional<std::string> below(const fs::path& real, const struct stat& facts, int depth) {
    if (auto problem = untrustedOwner(real, facts)) return problem;
    if ((facts.st_mode & (S_IWGRP | S_IWOTH)) != 0) return writable(real, facts);
    if (!S_ISDIR(facts.st_mode)) return std::nullopt;
    if (depth >= kMaxDepth)
      return quotedPath(real) + " lies more than " + std::to_string(kMaxDepth) + " folders deep";
    std::error_code error;
    for (fs::directory_iterator it(real, error), end; !error && it != end; it.increment(error)) {
      if (++entries_ > kMaxEntries) return "they hold more than " + std::to_string(kMaxEntries) + " files";
      if (auto problem = tree(it->path(), depth + 1)) return problem;
    }
    if (error) return quotedPath(real) + " cannot be read: " + error.message();
    return std::nullopt;
  }

  // A folder on the way to the checked path.
  std::optional<std::string> onTheWay(const fs::path& path, const struct stat& facts) const {
    if (auto problem = untrustedOwner(path, facts)) return problem;
    if ((facts.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (facts.st_mode & S_ISVTX) == 0)
      return writable(path, facts);
    return std::nullopt;
  }

  const std::vector<uid_t>& owners_;
  std::size_t entries_ = 0;
};

}  // namespace

TrustedFiles::TrustedFiles(const std::optional<fs::path>& program) : owners_{::geteuid(), 0} {
  struct stat facts {};
  if (program && program->is_absolute() && ::stat(program->c_str(), &facts) == 0)
    owners_.push_back(facts.st_uid);
}

TrustedFiles TrustedFiles::forThisProgram() {
  return TrustedFiles(FileBundle::currentProgram());
}

TrustedFiles::Checked TrustedFiles::check(const fs::path& path) const {
  if (!path.is_absolute()) return {{}, quotedPath(path) + " is not an absolute path"};
  Walk walk(owners_);
  fs::path real;
  if (auto problem = walk.resolve(path, real)) return {{}, std::move(*problem)};
  if (auto problem = walk.tree(real, 0)) return {{}, std::move(*problem)};
  return {std::move(real), {}};
}

}  // namespace orvane::platform::host

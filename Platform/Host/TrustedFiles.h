#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::host {

// Files the program takes code from (the screens' QML, the Qt Quick plugin), taken only when no
// other user can change them, now or at any later read:
// - the path is resolved one name at a time, as the system resolves it: every folder it passes
//   through (from / down, and wherever a link leads) and every link it follows belongs to a
//   trusted owner, and no folder on the way is writable by group or others unless it has the
//   sticky bit (/tmp: others may add names there, but not move or replace a trusted owner's);
// - what it leads to, and everything below it when it is a folder (links followed the same
//   way), belongs to a trusted owner and is writable by nobody else, sticky bit or not.
// Trusted owners: the user running the program, root, and the owner of the program's file (who
// can change the program itself). The walk below a folder stops at 16 levels and 10 000 entries.
class TrustedFiles {
 public:
  struct Checked {
    // The real path (no links, no "." or ".."), which later reads should use; empty when refused.
    std::filesystem::path path;
    // Why it is refused, naming what is at fault.
    std::string problem;

    explicit operator bool() const { return !path.empty(); }
  };

  // `program`: the running program's file (nullopt, or relative: unknown).
  explicit TrustedFiles(const std::optional<std::filesystem::path>& program);
  // For this process: its program's file.
  static TrustedFiles forThisProgram();

  // `path` must be absolute.
  Checked check(const std::filesystem::path& path) const;

 private:
  std::vector<uid_t> owners_;
};

}  // namespace orvane::platform::host

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::platform::host {

// Where the program's resources are (Info.json, images, the screens' QML), or why there are none
// it may use. The QML runs with the user's rights, so the folder comes only from the program's
// own layout or from the user's own environment, never from the working directory or a folder
// found by walking up (anyone can make /tmp/resources):
// - $ORVANE_RESOURCES when set, which must be an absolute path;
// - else resources/ in the program's folder or in the folder above it (the build tree:
//   <build>/Orvane/orvane and <build>/bench/... beside <build>/resources);
// - else <prefix>/share/orvane for <prefix>/bin/orvane.
// A layout folder counts when it holds Info.json. It is used only when TrustedFiles accepts it
// (it, everything in it and every folder on the way to it belong to the user running the
// program, root or the owner of the program's file, and nobody else may write to them; a folder
// on the way may be shared when it has the sticky bit), and then by its real path; otherwise it
// is refused as a whole.
struct ResourcesFolder {
  // The real path; empty when refused or not found.
  std::filesystem::path path;
  // Why there is none, as a sentence for the user.
  std::string problem;

  explicit operator bool() const { return !path.empty(); }

  // `program`: the running program's file (nullopt: unknown); `variable`: $ORVANE_RESOURCES.
  static ResourcesFolder locate(const std::optional<std::filesystem::path>& program,
                                const std::optional<std::string>& variable);
  // For this process: its program's file and its environment.
  static ResourcesFolder locate();
};

}  // namespace orvane::platform::host

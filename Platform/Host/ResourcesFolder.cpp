/*
 * Chooses the resources folder from $ORVANE_RESOURCES or from three places beside the program's
 * file, then hands it to TrustedFiles. It returns either the folder's real path or a sentence
 * saying why none is used. A variable that is set and not empty always wins: a relative value, or
 * one without Info.json, is refused rather than falling back to the layout.
 */
#include "Platform/Host/ResourcesFolder.h"

#include <system_error>

#include "Platform/Host/LinuxSystemInfo.h"
#include "Platform/Host/TrustedFiles.h"
#include "Platform/Host/XdgDirectories.h"

namespace orvane::platform::host {

namespace {

namespace fs = std::filesystem;

// The path stays empty, which is what makes the result false.
ResourcesFolder refused(std::string problem) { return {{}, std::move(problem)}; }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// A missing folder or a failed check reports false, through the error code.
bool holdsInfo(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "Info.json", error);
}

}  // namespace

ResourcesFolder ResourcesFolder::locate(const std::optional<fs::path>& program,
                                        const std::optional<std::string>& variable) {
  // A relative program path would make the layout relative to the working directory.
  const bool programKnown = program && program->is_absolute();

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
    // For /opt/x/bin/orvane these are /opt/x/bin/resources, /opt/x/resources and
    // /opt/x/share/orvane, tried in this order; the first holding Info.json wins.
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
  // The variable's folder is checked too, and the checked real path is returned, not the path as
  // named.
  auto trusted = TrustedFiles(program).check(folder);
  if (!trusted) return refused("the resources in " + quoted(folder) + " are not used: " + trusted.problem);
  return {std::move(trusted.path), {}};
}

ResourcesFolder ResourcesFolder::locate() {
  return locate(FileBundle::currentProgram(), processEnvironment("ORVANE_RESOURCES"));
}

}  // namespace orvane::platform::host

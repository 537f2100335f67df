#pragma once

#include <filesystem>
#include <string_view>

namespace orvane::platform::host {

// Deletes the regular files in `folder` named `prefix` followed by six letters or digits: the
// temporaries that mkstemp-style writers ("<prefix>XXXXXX") leave behind when they are killed
// between creating the file and renaming it into place. The caller makes sure that no such write
// is going on.
void removeLeftoverTemporaries(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace orvane::platform::host

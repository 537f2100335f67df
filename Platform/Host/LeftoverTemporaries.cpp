/*
 * Deletes the leftover temporary files in a folder: entries named the prefix plus exactly six
 * ASCII letters or digits, and only when they are regular files.
 */
#include "Platform/Host/LeftoverTemporaries.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

namespace orvane::platform::host {

void removeLeftoverTemporaries(const std::filesystem::path& folder, std::string_view prefix) {
  const auto isSuffix = [](std::string_view text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
             return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
  };
  std::error_code error;
  // An empty folder path means the current directory.
  const auto where = folder.empty() ? std::filesystem::path(".") : folder;
  // The first iteration error ends the scan quietly, and files not reached stay.
  for (std::filesystem::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().native();
    if (name.size() <= prefix.size() || std::string_view(name).substr(0, prefix.size()) != prefix) continue;
    if (!isSuffix(std::string_view(name).substr(prefix.size()))) continue;
    std::error_code typeError;
    // An entry whose type cannot be read counts as not regular and is kept; unlink failures are
    // ignored.
    if (it->is_regular_file(typeError)) ::unlink(it->path().c_str());
  }
}

}  // namespace orvane::platform::host

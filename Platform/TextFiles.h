#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// The whole content of a small file (system facts, settings), or nullopt when it cannot be read.
std::optional<std::string> readSmallFile(const std::filesystem::path& path);

// The text without ASCII white space at either end.
std::string trimmedAscii(std::string_view text);

}  // namespace orvane::platform

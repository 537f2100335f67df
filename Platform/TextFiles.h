#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// The most readSmallFile reads.
inline constexpr std::size_t kSmallFileMaxBytes = std::size_t{1} << 20;

// The whole content of a small file (system facts, an autostart entry, the bundle's facts), or
// nullopt when it cannot be read, is no regular file (a FIFO is never waited for) or holds more
// than kSmallFileMaxBytes. Reading files is the host's: the host file service defines it.
std::optional<std::string> readSmallFile(const std::filesystem::path& path);

// The text without ASCII white space at either end.
std::string trimmedAscii(std::string_view text);

}  // namespace orvane::platform

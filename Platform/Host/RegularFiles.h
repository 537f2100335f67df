#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvane::platform::host {

// Files that other programs can write (settings, preference suites, the analytics queue, system
// facts) are read only when they are regular files and only up to a size: a FIFO, a device or
// a link to one in their place is refused at once (the open never waits for a writer), and so
// is a file larger than the reader's cap, whose bytes are never read.
struct RegularFileRead {
  enum class Status { ok, missing, notRegular, tooLarge, failed };
  Status status = Status::failed;
  std::string bytes;
  // From the open file, for readers that look at the owner's permissions.
  std::uint32_t mode = 0;
};

RegularFileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// Opens a path for reading or writing (flags of open(2), without O_CREAT) without blocking,
// and keeps the descriptor only for a regular file: -1 otherwise, with errno set (EINVAL for
// a path that is no regular file). The descriptor is blocking again once returned.
int openRegularFile(const std::filesystem::path& path, int flags);

}  // namespace orvane::platform::host

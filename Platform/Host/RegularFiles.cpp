#include "Platform/Host/RegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Platform/TextFiles.h"

namespace orvane::platform::host {

int openRegularFile(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  // Regular files ignore O_NONBLOCK, but leave no surprise for later readers of the flags.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

RegularFileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
  using Status = RegularFileRead::Status;
  RegularFileRead result;
  const int fd = openRegularFile(path, O_RDONLY);
  if (fd < 0) {
    result.status = errno == ENOENT ? Status::missing : errno == EINVAL ? Status::notRegular : Status::failed;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return result;
  }
  result.mode = static_cast<std::uint32_t>(st.st_mode);
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    result.status = Status::tooLarge;
    return result;
  }
  // Files under /proc and /sys say they are empty: read to the end, never past the cap. One
  // byte beyond the expected size, so that the read that finds the end needs no more room.
  std::string& bytes = result.bytes;
  bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), maxBytes) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > maxBytes) break;
      bytes.resize(bytes.size() + std::min<std::size_t>(65536, maxBytes - filled + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return result;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (filled > maxBytes) {
    bytes.clear();
    result.status = Status::tooLarge;
    return result;
  }
  bytes.resize(filled);
  result.status = Status::ok;
  return result;
}

}  // namespace orvane::platform::host

namespace orvane::platform {

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
  auto read = host::readRegularFile(path, kSmallFileMaxBytes);
  if (read.status != host::RegularFileRead::Status::ok) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace orvane::platform

#include "Platform/Host/PosixFileSystem.h"

#include "Platform/Host/LeftoverTemporaries.h"
#include "Platform/Host/RegularFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace orvane::platform::host {
namespace {

namespace fs = std::filesystem;

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads from the current offset to the end of the file; nullopt past maxBytes.
std::optional<std::string> readRest(int fd, std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) {
  std::string out;
  struct stat st {};
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  // One byte beyond the expected size: the read that finds the end then needs no more room.
  std::size_t expected = 0;
  if (::fstat(fd, &st) == 0 && position >= 0 && st.st_size > position) {
    expected = static_cast<std::size_t>(st.st_size - position);
  }
  if (expected > maxBytes) return std::nullopt;
  out.resize(expected + 1);
  std::size_t filled = 0;
  for (;;) {
    // The file grew meanwhile, or its size was unknown.
    if (filled == out.size()) {
      if (filled > maxBytes) return std::nullopt;
      out.resize(out.size() + std::min<std::size_t>(65536, maxBytes - filled + 1));
    }
    const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > maxBytes) return std::nullopt;
  out.resize(filled);
  return out;
}

mode_t modeBits(fs::perms mode) { return static_cast<mode_t>(static_cast<unsigned>(mode & fs::perms::mask)); }

std::optional<off_t> toOffset(std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return std::nullopt;
  return static_cast<off_t>(offset);
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::optional<std::uint64_t> seekToEnd() override {
    if (fd_ < 0) return std::nullopt;
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
  }

  bool seek(std::uint64_t offset) override {
    const auto target = toOffset(offset);
    return fd_ >= 0 && target && ::lseek(fd_, *target, SEEK_SET) == *target;
  }

  std::optional<std::string> readToEnd() override {
    if (fd_ < 0) return std::nullopt;
    return readRest(fd_);
  }

  bool write(std::string_view bytes) override { return fd_ >= 0 && writeAll(fd_, bytes); }

  // Cuts the file and moves to the new end, as a later write expects.
  bool truncate(std::uint64_t length) override {
    const auto target = toOffset(length);
    return fd_ >= 0 && target && ::ftruncate(fd_, *target) == 0 && ::lseek(fd_, *target, SEEK_SET) == *target;
  }

  bool setPermissions(fs::perms mode) override {
    struct stat facts {};
    if (fd_ < 0 || ::fstat(fd_, &facts) != 0) return false;
    return (facts.st_mode & 07777) == modeBits(mode) || ::fchmod(fd_, modeBits(mode)) == 0;
  }

  bool close() override {
    if (fd_ < 0) return false;
    // Linux releases the descriptor even when close reports an error, so never retry.
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

}  // namespace

std::optional<fs::path> PosixFileSystem::applicationSupportDirectory() const {
  // Relative values are ignored: they would move the folder with the working directory.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    return fs::path(data);
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return fs::path(home) / ".local" / "share";
  }
  return std::nullopt;
}

fs::path PosixFileSystem::temporaryDirectory() const {
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] != '\0') return fs::path(tmp);
  return fs::path("/tmp");
}

bool PosixFileSystem::createDirectories(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool PosixFileSystem::exists(const fs::path& path) const {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool PosixFileSystem::createEmptyFile(const fs::path& path, fs::perms mode) {
  // Without blocking: a FIFO already at the path would wait for a reader.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, modeBits(mode));
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool PosixFileSystem::setPermissions(const fs::path& path, fs::perms mode) {
  return ::chmod(path.c_str(), modeBits(mode)) == 0;
}

std::unique_ptr<File> PosixFileSystem::openReadWrite(const fs::path& path) {
  const int fd = openRegularFile(path, O_RDWR);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

std::optional<std::string> PosixFileSystem::readAll(const fs::path& path, std::size_t maxBytes) const {
  auto read = readRegularFile(path, maxBytes);
  if (read.status != RegularFileRead::Status::ok) return std::nullopt;
  return std::move(read.bytes);
}

bool PosixFileSystem::replaceAtomically(const fs::path& path, std::string_view content, fs::perms mode) {
  if (path.empty() || !path.has_filename()) return false;
  // A hidden sibling: rename is atomic only within one filesystem.
  std::string name = ".";
  name += path.filename().native();
  name += ".XXXXXX";
  std::string temporary = (path.parent_path() / name).native();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = writeAll(fd, content) &&
            ::fchmod(fd, modeBits(mode)) == 0 &&
            (durability_ == Durability::Cached || ::fsync(fd) == 0);
  ok = ::close(fd) == 0 && ok;
  // Only a regular file is swapped out: an exchange would also move a folder aside.
  struct stat target {};
  if (ok && durability_ == Durability::Cached && ::lstat(path.c_str(), &target) == 0 &&
      S_ISREG(target.st_mode) &&
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    // The old content now sits under the temporary name.
    ::unlink(temporary.c_str());
    return true;
  }
  // Synced content, a path not there yet, or a filesystem that cannot exchange.
  if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

bool PosixFileSystem::removeFile(const fs::path& path) {
  return ::unlink(path.c_str()) == 0;
}

std::optional<fs::path> PosixFileSystem::moveAside(const fs::path& path, std::string_view suffix) {
  if (path.empty() || !path.has_filename()) return std::nullopt;
  for (int attempt = 1; attempt <= 100; ++attempt) {
    fs::path target = path;
    target += std::string(suffix);
    if (attempt > 1) target += "-" + std::to_string(attempt);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

void PosixFileSystem::removeLeftoverTemporaries(const fs::path& path) {
  if (path.empty() || !path.has_filename()) return;
  host::removeLeftoverTemporaries(path.parent_path(), "." + path.filename().native() + ".");
}

}  // namespace orvane::platform::host

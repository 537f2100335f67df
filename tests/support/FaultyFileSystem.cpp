/*
 * Wraps another file system and lets a test make chosen calls fail. Every operation, including
 * those on files it opens, first asks shouldFail, which counts the call per FileOp and checks that
 * count against the registered faults, each a range of call numbers. A faulted call returns its
 * failure value without reaching the inner file system; the exceptions are partial writes and
 * close. Faults are placed relative to the calls already made, so failNth(op, 1) fails the next
 * call. Directory overrides replace the inner answers for the application-support and temporary
 * folders.
 */
#include "FaultyFileSystem.h"

#include <limits>

namespace orvane::testing {
namespace {

// Uses the enumerator's value as its slot in the per-operation call counters.
std::size_t indexOf(FileOp op) {
  return static_cast<std::size_t>(op);
}

// Wraps a file opened by the inner file system. It keeps a reference to its owner, so it must not
// outlive the FaultyFileSystem that made it.
class FaultyFile final : public platform::File {
 public:
  FaultyFile(std::unique_ptr<platform::File> inner, const FaultyFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}

  std::optional<std::uint64_t> seekToEnd() override {
    if (owner_.shouldFail(FileOp::SeekToEnd)) return std::nullopt;
    return inner_->seekToEnd();
  }
  bool seek(std::uint64_t offset) override {
    return !owner_.shouldFail(FileOp::Seek) && inner_->seek(offset);
  }
  std::optional<std::string> readToEnd() override {
    if (owner_.shouldFail(FileOp::ReadToEnd)) return std::nullopt;
    return inner_->readToEnd();
  }
  bool write(std::string_view bytes) override {
    std::size_t written = 0;
    // A faulted write may first pass on a prefix of the fault's writtenBytes length, leaving a
    // torn write in the inner file. For example, "abcdef" with writtenBytes 2 writes "ab" and
    // still returns false; with 0, nothing reaches the inner file.
    if (owner_.shouldFail(FileOp::Write, &written)) {
      if (written > 0) inner_->write(bytes.substr(0, written));
      return false;
    }
    return inner_->write(bytes);
  }
  bool truncate(std::uint64_t length) override {
    return !owner_.shouldFail(FileOp::Truncate) && inner_->truncate(length);
  }
  bool setPermissions(std::filesystem::perms mode) override {
    return !owner_.shouldFail(FileOp::SetFilePermissions) && inner_->setPermissions(mode);
  }
  bool close() override {
    // The descriptor is released even when the close is reported as failed.
    const bool fail = owner_.shouldFail(FileOp::Close);
    return inner_->close() && !fail;
  }

 private:
  std::unique_ptr<platform::File> inner_;
  const FaultyFileSystem& owner_;
};

}  // namespace

void FaultyFileSystem::failNth(FileOp op, int n, std::size_t writtenBytes) {
  std::lock_guard lock(mutex_);
  // For example, after 3 writes, failNth(Write, 2) fails call 5 only, which is the second write
  // from now.
  const int call = calls_[indexOf(op)] + n;
  faults_.push_back({op, call, call, writtenBytes});
}

void FaultyFileSystem::failFrom(FileOp op, int n) {
  std::lock_guard lock(mutex_);
  // The fault stays active from that call onwards, up to the largest int.
  faults_.push_back({op, calls_[indexOf(op)] + n, std::numeric_limits<int>::max(), 0});
}

void FaultyFileSystem::clearFailures() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

int FaultyFileSystem::calls(FileOp op) const {
  std::lock_guard lock(mutex_);
  return calls_[indexOf(op)];
}

bool FaultyFileSystem::shouldFail(FileOp op, std::size_t* writtenBytes) const {
  std::lock_guard lock(mutex_);
  // Every call is counted, whether it fails or not, and clearFailures leaves the counters alone.
  // The first matching fault in registration order supplies the written byte count.
  const int call = ++calls_[indexOf(op)];
  for (const Fault& fault : faults_) {
    if (fault.op == op && call >= fault.first && call <= fault.last) {
      if (writtenBytes != nullptr) *writtenBytes = fault.writtenBytes;
      return true;
    }
  }
  return false;
}

// Passing nullopt removes the override, so the inner file system answers again.
void FaultyFileSystem::overrideApplicationSupportDirectory(std::optional<std::filesystem::path> path) {
  std::lock_guard lock(mutex_);
  applicationSupport_ = std::move(path);
}

void FaultyFileSystem::overrideTemporaryDirectory(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  temporary_ = std::move(path);
}

std::optional<std::filesystem::path> FaultyFileSystem::applicationSupportDirectory() const {
  {
    std::lock_guard lock(mutex_);
    if (applicationSupport_) return *applicationSupport_;
  }
  return inner_.applicationSupportDirectory();
}

std::filesystem::path FaultyFileSystem::temporaryDirectory() const {
  {
    std::lock_guard lock(mutex_);
    if (temporary_) return *temporary_;
  }
  return inner_.temporaryDirectory();
}

bool FaultyFileSystem::createDirectories(const std::filesystem::path& path) {
  return !shouldFail(FileOp::CreateDirectories) && inner_.createDirectories(path);
}

bool FaultyFileSystem::exists(const std::filesystem::path& path) const {
  return !shouldFail(FileOp::Exists) && inner_.exists(path);
}

bool FaultyFileSystem::createEmptyFile(const std::filesystem::path& path, std::filesystem::perms mode) {
  return !shouldFail(FileOp::CreateEmptyFile) && inner_.createEmptyFile(path, mode);
}

bool FaultyFileSystem::setPermissions(const std::filesystem::path& path, std::filesystem::perms mode) {
  return !shouldFail(FileOp::SetPermissions) && inner_.setPermissions(path, mode);
}

std::unique_ptr<platform::File> FaultyFileSystem::openReadWrite(const std::filesystem::path& path) {
  if (shouldFail(FileOp::OpenReadWrite)) return nullptr;
  auto file = inner_.openReadWrite(path);
  // A real failure of the inner open is passed on as null, without a wrapper.
  if (!file) return nullptr;
  return std::make_unique<FaultyFile>(std::move(file), *this);
}

std::optional<std::string> FaultyFileSystem::readAll(const std::filesystem::path& path,
                                                     std::size_t maxBytes) const {
  if (shouldFail(FileOp::ReadAll)) return std::nullopt;
  return inner_.readAll(path, maxBytes);
}

bool FaultyFileSystem::replaceAtomically(const std::filesystem::path& path, std::string_view content,
                                         std::filesystem::perms mode) {
  return !shouldFail(FileOp::ReplaceAtomically) && inner_.replaceAtomically(path, content, mode);
}

bool FaultyFileSystem::removeFile(const std::filesystem::path& path) {
  return !shouldFail(FileOp::RemoveFile) && inner_.removeFile(path);
}

std::optional<std::filesystem::path> FaultyFileSystem::moveAside(const std::filesystem::path& path,
                                                                 std::string_view suffix) {
  if (shouldFail(FileOp::MoveAside)) return std::nullopt;
  return inner_.moveAside(path, suffix);
}

void FaultyFileSystem::removeLeftoverTemporaries(const std::filesystem::path& path) {
  // This call is never faulted and not counted.
  inner_.removeLeftoverTemporaries(path);
}

}  // namespace orvane::testing

#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Files.h"

namespace orvane::testing {

// The operations a FaultyFileSystem can make fail: the file service's own and those of the
// files it opens.
enum class FileOp {
  CreateDirectories,
  Exists,
  CreateEmptyFile,
  SetPermissions,
  OpenReadWrite,
  ReadAll,
  ReplaceAtomically,
  RemoveFile,
  MoveAside,
  SeekToEnd,
  Seek,
  ReadToEnd,
  Write,
  Truncate,
  SetFilePermissions,  // File::setPermissions
  Close,
};

// A FileSystem over a real one that fails chosen calls, as a full disk or a lost permission
// would (tests run as root, where permissions stop nothing). Calls are counted per operation
// for the whole life of the object; a failing call does not reach the inner service. Files it
// opens must not outlive it. Thread-safe.
class FaultyFileSystem final : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  // Fails the n-th call of `op` counted from now (1: the next one). A failing write may first
  // write the first `writtenBytes` bytes, as a write cut short by a full disk does.
  void failNth(FileOp op, int n = 1, std::size_t writtenBytes = 0);
  // Fails the n-th call of `op` counted from now and every later one.
  void failFrom(FileOp op, int n = 1);
  void clearFailures();
  // Calls of `op` so far, failed ones included.
  int calls(FileOp op) const;

  // Replaces the inner service's answers about the standard folders.
  void overrideApplicationSupportDirectory(std::optional<std::filesystem::path> path);
  void overrideTemporaryDirectory(std::filesystem::path path);

  std::optional<std::filesystem::path> applicationSupportDirectory() const override;
  std::filesystem::path temporaryDirectory() const override;
  bool createDirectories(const std::filesystem::path& path) override;
  bool exists(const std::filesystem::path& path) const override;
  bool createEmptyFile(const std::filesystem::path& path, std::filesystem::perms mode) override;
  bool setPermissions(const std::filesystem::path& path, std::filesystem::perms mode) override;
  std::unique_ptr<platform::File> openReadWrite(const std::filesystem::path& path) override;
  std::optional<std::string> readAll(
      const std::filesystem::path& path,
      std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) const override;
  bool replaceAtomically(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read) override;
  bool removeFile(const std::filesystem::path& path) override;
  std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                                 std::string_view suffix) override;
  void removeLeftoverTemporaries(const std::filesystem::path& path) override;

  // Counts the call; when it is to fail, returns true and sets the bytes a failing write keeps.
  bool shouldFail(FileOp op, std::size_t* writtenBytes = nullptr) const;

 private:
  struct Fault {
    FileOp op;
    int first;  // call numbers, 1-based over the object's life
    int last;
    std::size_t writtenBytes;
  };
  static constexpr std::size_t kOpCount = static_cast<std::size_t>(FileOp::Close) + 1;

  platform::FileSystem& inner_;
  mutable std::mutex mutex_;
  mutable std::array<int, kOpCount> calls_{};
  std::vector<Fault> faults_;
  std::optional<std::optional<std::filesystem::path>> applicationSupport_;
  std::optional<std::filesystem::path> temporary_;
};

}  // namespace orvane::testing

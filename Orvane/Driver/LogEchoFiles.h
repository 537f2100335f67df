/*
 * Declares a file system that forwards every operation to another one. Only opened files behave
 * differently. The inner service is borrowed by reference and must outlive the wrapper. The echo
 * callback is copied into each file it opens, so that file keeps echoing after the wrapper goes.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Files.h"

namespace orvane::driver {

// A file service over another one that reports every line written to an open file (only the
// technical log opens files), without the log's wall-clock stamp: whoever watches says when.
class LogEchoFiles final : public platform::FileSystem {
 public:
  using Echo = std::function<void(std::string_view line)>;

  LogEchoFiles(platform::FileSystem& inner, Echo echo) : inner_(inner), echo_(std::move(echo)) {}

  // From here to removeLeftoverTemporaries, each call goes to the inner service unchanged, and so
  // does its result.
  std::optional<std::filesystem::path> applicationSupportDirectory() const override {
    return inner_.applicationSupportDirectory();
  }
  std::filesystem::path temporaryDirectory() const override { return inner_.temporaryDirectory(); }
  bool createDirectories(const std::filesystem::path& path) override { return inner_.createDirectories(path); }
  bool exists(const std::filesystem::path& path) const override { return inner_.exists(path); }
  bool createEmptyFile(const std::filesystem::path& path, std::filesystem::perms mode) override {
    return inner_.createEmptyFile(path, mode);
  }
  bool setPermissions(const std::filesystem::path& path, std::filesystem::perms mode) override {
    return inner_.setPermissions(path, mode);
  }
  // Null when the inner service cannot open the path. Otherwise, the inner file wrapped so that
  // its successful writes are echoed.
  std::unique_ptr<platform::File> openReadWrite(const std::filesystem::path& path) override;
  std::optional<std::string> readAll(const std::filesystem::path& path, std::size_t maxBytes) const override {
    return inner_.readAll(path, maxBytes);
  }
  bool replaceAtomically(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode) override {
    return inner_.replaceAtomically(path, content, mode);
  }
  bool removeFile(const std::filesystem::path& path) override { return inner_.removeFile(path); }
  std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                                 std::string_view suffix) override {
    return inner_.moveAside(path, suffix);
  }
  void removeLeftoverTemporaries(const std::filesystem::path& path) override {
    inner_.removeLeftoverTemporaries(path);
  }

  // Reports each line of the written bytes, its stamp ("2025-03-01 14:07:09.512 ") taken off.
  static void echoLines(std::string_view bytes, const Echo& echo);

 private:
  // Borrowed, not owned.
  platform::FileSystem& inner_;
  // Each opened file gets its own copy, so whatever the callback captures must stay usable while
  // any such file is open.
  Echo echo_;
};

}  // namespace orvane::driver

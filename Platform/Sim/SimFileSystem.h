#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "Platform/Files.h"

namespace orvane::sim {

// Real files in a private folder of the simulated Mac: the application-support and the
// temporary folder both live inside it, and the whole folder is removed when this object goes.
// Everything else is forwarded to the given file service.
class SimFileSystem final : public platform::FileSystem {
 public:
  explicit SimFileSystem(std::unique_ptr<platform::FileSystem> inner);
  ~SimFileSystem() override;
  SimFileSystem(const SimFileSystem&) = delete;
  SimFileSystem& operator=(const SimFileSystem&) = delete;

  std::optional<std::filesystem::path> applicationSupportDirectory() const override;
  std::filesystem::path temporaryDirectory() const override { return root_ / "tmp"; }

  bool createDirectories(const std::filesystem::path& path) override {
    return inner_->createDirectories(path);
  }
  bool exists(const std::filesystem::path& path) const override { return inner_->exists(path); }
  bool createEmptyFile(const std::filesystem::path& path, std::filesystem::perms mode) override {
    return inner_->createEmptyFile(path, mode);
  }
  bool setPermissions(const std::filesystem::path& path, std::filesystem::perms mode) override {
    return inner_->setPermissions(path, mode);
  }
  std::unique_ptr<platform::File> openReadWrite(const std::filesystem::path& path) override {
    return inner_->openReadWrite(path);
  }
  std::optional<std::string> readAll(
      const std::filesystem::path& path,
      std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) const override {
    return inner_->readAll(path, maxBytes);
  }
  bool replaceAtomically(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read) override {
    return inner_->replaceAtomically(path, content, mode);
  }
  bool removeFile(const std::filesystem::path& path) override { return inner_->removeFile(path); }
  std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                                 std::string_view suffix) override {
    return inner_->moveAside(path, suffix);
  }
  void removeLeftoverTemporaries(const std::filesystem::path& path) override {
    inner_->removeLeftoverTemporaries(path);
  }

  // The private folder (exists for the lifetime of this object).
  const std::filesystem::path& root() const { return root_; }
  // false: the user has no application-support folder (callers fall back to the temporary one).
  void setApplicationSupportAvailable(bool available) { appSupportAvailable_ = available; }

 private:
  std::unique_ptr<platform::FileSystem> inner_;
  std::filesystem::path root_;
  bool appSupportAvailable_ = true;
};

}  // namespace orvane::sim

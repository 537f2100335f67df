#pragma once

#include "Platform/Files.h"

namespace orvane::platform::host {

// Files on the local machine through POSIX calls. Stateless, so one instance may serve any
// number of threads.
class PosixFileSystem final : public FileSystem {
 public:
  // Whether replaceAtomically flushes the new content to the disk before the rename. Off by
  // default: the technical log rewrites itself every few dozen lines, and a flush costs far
  // more than the rewrite; a crash then loses at most the last rewrite, never the old file
  // (ext4 and xfs order a rename over an existing file after its data). Stores that must
  // survive a power cut turn it on.
  enum class Durability { Cached, Synced };

  explicit PosixFileSystem(Durability durability = Durability::Cached) : durability_(durability) {}

  // $XDG_DATA_HOME when set and absolute, else $HOME/.local/share when HOME is absolute.
  std::optional<std::filesystem::path> applicationSupportDirectory() const override;
  // $TMPDIR when set and non-empty, else /tmp.
  std::filesystem::path temporaryDirectory() const override;

  // True when the folder exists afterwards (also when it existed before).
  bool createDirectories(const std::filesystem::path& path) override;
  bool exists(const std::filesystem::path& path) const override;
  // Creates the file when missing; an existing file keeps its content.
  bool createEmptyFile(const std::filesystem::path& path) override;
  std::unique_ptr<File> openReadWrite(const std::filesystem::path& path) override;
  std::optional<std::string> readAll(const std::filesystem::path& path) const override;
  // Same default mode as the interface: rw-r--r--.
  bool replaceAtomically(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read) override;
  bool removeFile(const std::filesystem::path& path) override;

 private:
  Durability durability_;
};

}  // namespace orvane::platform::host

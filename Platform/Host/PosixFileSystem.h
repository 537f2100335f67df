#pragma once

#include "Platform/Files.h"

namespace orvane::platform::host {

// Files on the local machine through POSIX calls. Stateless, so one instance may serve any
// number of threads.
class PosixFileSystem final : public FileSystem {
 public:
  // How replaceAtomically puts the new content in place; readers see the old file or the new
  // one, never a mix, and a failure leaves the old file as it was either way.
  // - Cached (the default): the new file is swapped in (renameat2 RENAME_EXCHANGE) and the old
  //   one removed, with no flush. Swapping rather than renaming over skips ext4's flush of the
  //   new data on rename-over, which costs ~150 us per 176 kB here and dominated the technical
  //   log's trims. The price: a power cut or kernel crash within the next writeback interval
  //   (~30 s) may leave the file empty. Right for the technical log, which rewrites itself every
  //   few dozen lines; where the swap is unsupported it falls back to a rename.
  // - Synced: fsync, then rename over the old file: the content survives a power cut. For
  //   stores that must not lose a write.
  enum class Durability { Cached, Synced };

  explicit PosixFileSystem(Durability durability = Durability::Cached) : durability_(durability) {}

  // $XDG_DATA_HOME when set and absolute, else $HOME/.local/share when HOME is absolute.
  std::optional<std::filesystem::path> applicationSupportDirectory() const override;
  // $TMPDIR when set and non-empty, else /tmp.
  std::filesystem::path temporaryDirectory() const override;

  // True when the folder exists afterwards (also when it existed before).
  bool createDirectories(const std::filesystem::path& path) override;
  bool exists(const std::filesystem::path& path) const override;
  bool createEmptyFile(const std::filesystem::path& path, std::filesystem::perms mode) override;
  bool setPermissions(const std::filesystem::path& path, std::filesystem::perms mode) override;
  std::unique_ptr<File> openReadWrite(const std::filesystem::path& path) override;
  std::optional<std::string> readAll(
      const std::filesystem::path& path,
      std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) const override;
  // Same default mode as the interface: rw-r--r--.
  bool replaceAtomically(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read) override;
  bool removeFile(const std::filesystem::path& path) override;
  std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                                 std::string_view suffix) override;
  // The temporaries are ".<name>.XXXXXX" (six letters or digits) in the file's folder.
  void removeLeftoverTemporaries(const std::filesystem::path& path) override;

 private:
  Durability durability_;
};

}  // namespace orvane::platform::host

#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// An open file, read-write. Every call reports failure instead of throwing.
class File {
 public:
  virtual ~File() = default;
  // Moves to the end; returns the offset reached (the size).
  virtual std::optional<std::uint64_t> seekToEnd() = 0;
  virtual bool seek(std::uint64_t offset) = 0;
  virtual std::optional<std::string> readToEnd() = 0;
  // Writes every byte at the current offset, or fails.
  virtual bool write(std::string_view bytes) = 0;
  virtual bool truncate(std::uint64_t length) = 0;
  // Gives the open file these permissions (nothing to do when it has them): the file opened,
  // whatever its path leads to by now.
  virtual bool setPermissions(std::filesystem::perms mode) = 0;
  virtual bool close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The user's application-support folder ($XDG_DATA_HOME or ~/.local/share), if any.
  virtual std::optional<std::filesystem::path> applicationSupportDirectory() const = 0;
  // $TMPDIR or /tmp.
  virtual std::filesystem::path temporaryDirectory() const = 0;

  virtual bool createDirectories(const std::filesystem::path& path) = 0;
  virtual bool exists(const std::filesystem::path& path) const = 0;
  // Creates the file with the mode (less the umask) when it is missing; an existing file keeps
  // its content and its mode.
  virtual bool createEmptyFile(const std::filesystem::path& path, std::filesystem::perms mode) = 0;
  // Sets the permissions of the file or folder at the path (a link's target). For a file this
  // process has open, File::setPermissions reaches that file whatever the path leads to.
  virtual bool setPermissions(const std::filesystem::path& path, std::filesystem::perms mode) = 0;
  // Opens an existing regular file for reading and writing; nullptr on failure, and for
  // anything else at the path (a FIFO, a device), which is never waited for.
  virtual std::unique_ptr<File> openReadWrite(const std::filesystem::path& path) = 0;
  // The whole file; nullopt when it cannot be read, is no regular file or holds more than
  // `maxBytes` (a file that says it is larger is not read at all).
  virtual std::optional<std::string> readAll(
      const std::filesystem::path& path,
      std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) const = 0;
  // Writes the content to a temporary file in the same folder and renames it over the
  // path, so that a failure leaves the old file as it was. mode: the new file's permissions.
  virtual bool replaceAtomically(const std::filesystem::path& path, std::string_view content,
                                 std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::others_read) = 0;
  virtual bool removeFile(const std::filesystem::path& path) = 0;
  // Renames the file to "<path><suffix>", or "<path><suffix>-2", "-3"... when that name is
  // taken: never replaces anything. The new path, or nullopt when it could not be moved.
  virtual std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                                         std::string_view suffix) = 0;
  // Deletes the temporary files that replaceAtomically leaves beside `path` when the process
  // ends in the middle of a write. Only for a file this process alone writes: it would also
  // take the temporary of a write going on elsewhere.
  virtual void removeLeftoverTemporaries(const std::filesystem::path& path) = 0;
};

}  // namespace orvane::platform

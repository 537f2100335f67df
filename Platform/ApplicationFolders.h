#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::platform {

// The folders applications are installed in, and the file operations that move an application
// bundle between folders. Paths are absolute texts. Every call reports failure instead of
// throwing. Main loop only.
class ApplicationFolders {
 public:
  virtual ~ApplicationFolders() = default;

  // The application folders of every domain in the system's order (the user's first), with
  // home-relative paths expanded; symbolic links are not resolved. Listed folders need not exist.
  virtual std::vector<std::string> applicationDirectories() const = 0;
  // The path with every symbolic link in it resolved; the path as given when it cannot be.
  virtual std::string resolvingSymlinks(const std::string& path) const = 0;

  virtual bool exists(const std::string& path) const = 0;
  virtual bool isDirectory(const std::string& path) const = 0;
  virtual bool isWritable(const std::string& path) const = 0;
  // The number of entries of a folder; 0 when it cannot be listed.
  virtual std::size_t itemCount(const std::string& path) const = 0;

  // Moves the item to the user's Trash.
  virtual bool trash(const std::string& path) = 0;
  // Copies the item (a bundle: the whole folder) to a destination that does not exist yet.
  virtual bool copy(const std::string& from, const std::string& to) = 0;
  // Removes the item and everything in it.
  virtual bool remove(const std::string& path) = 0;
};

}  // namespace orvane::platform

#pragma once

#include <string>
#include <vector>

#include "Platform/ApplicationFolders.h"

namespace orvane::platform::host {

// A Linux machine has no Applications-folder convention: programs live where their package put
// them. The one application folder reported is the folder the program runs from, so the
// program is always where it belongs and is never offered a move. The file operations are
// real (a Trash aside, which a move never reaches here).
class HostApplicationFolders final : public ApplicationFolders {
 public:
  // programFolder: the folder holding the running program.
  explicit HostApplicationFolders(std::string programFolder);

  std::vector<std::string> applicationDirectories() const override;
  std::string resolvingSymlinks(const std::string& path) const override;
  bool exists(const std::string& path) const override;
  bool isDirectory(const std::string& path) const override;
  bool isWritable(const std::string& path) const override;
  std::size_t itemCount(const std::string& path) const override;
  // Not available: false.
  bool trash(const std::string& path) override;
  // Copies recursively, keeping symbolic links as links; fails when the destination exists.
  bool copy(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;

 private:
  std::string programFolder_;
};

}  // namespace orvane::platform::host

#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/ApplicationFolders.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// The simulated Mac's folders as an in-memory tree of folders, files and symbolic links, with
// outcomes a test can script. It starts with the user's home "/Users/sim" (Downloads and .Trash
// in it), "/Applications" holding the installed "Orvane.app", and "/System/Applications" (not
// writable); the application directories are the user's, the local, the network and the system
// ones, in that order.
//
// Trace: "files.trash <path>", "files.copy <from> -> <to>", "files.remove <path>" for every
// call, failed ones too.
class SimApplicationFolders final : public platform::ApplicationFolders {
 public:
  static constexpr const char* kHome = "/Users/sim";

  explicit SimApplicationFolders(SimTrace& trace);

  std::vector<std::string> applicationDirectories() const override { return directories_; }
  std::string resolvingSymlinks(const std::string& path) const override;
  bool exists(const std::string& path) const override;
  bool isDirectory(const std::string& path) const override;
  bool isWritable(const std::string& path) const override;
  std::size_t itemCount(const std::string& path) const override;
  bool trash(const std::string& path) override;
  bool copy(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;

  // The tree. Missing parent folders are made (writable).
  void addFolder(const std::string& path, bool writable = true);
  // An application bundle: a folder with "Contents/Info.plist" in it.
  void addBundle(const std::string& path, bool writable = true);
  void addFile(const std::string& path, bool writable = true);
  void addSymlink(const std::string& path, const std::string& target);
  // A folder with n files in it.
  void addFolderWithItems(const std::string& path, std::size_t n);
  void setWritable(const std::string& path, bool writable);
  void setApplicationDirectories(std::vector<std::string> directories) { directories_ = std::move(directories); }

  // Outcomes
  void setTrashFails(bool fails) { trashFails_ = fails; }
  void setCopyFails(bool fails) { copyFails_ = fails; }
  void setRemoveFails(bool fails) { removeFails_ = fails; }

  // What is there: every path under `path` (itself included), sorted.
  std::vector<std::string> listRecursive(const std::string& path) const;
  // Paths moved to the Trash, in order.
  const std::vector<std::string>& trashed() const { return trashed_; }

 private:
  enum class Type { folder, file, symlink };
  struct Node {
    Type type = Type::folder;
    bool writable = true;
    std::string target;
  };

  static std::string normal(const std::string& path);
  static std::string parentOf(const std::string& path);
  static std::string nameOf(const std::string& path);
  // Symbolic links resolved in every component but the last.
  std::string resolvingParent(const std::string& path) const;
  const Node* find(const std::string& resolved) const;
  void put(const std::string& path, Node node);
  // The subtree at `path` (itself included).
  std::vector<std::string> subtree(const std::string& path) const;
  void erase(const std::string& path);

  SimTrace& trace_;
  std::map<std::string, Node> nodes_;
  std::vector<std::string> directories_;
  std::vector<std::string> trashed_;
  bool trashFails_ = false;
  bool copyFails_ = false;
  bool removeFails_ = false;
};

}  // namespace orvane::sim

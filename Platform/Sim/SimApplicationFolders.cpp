/*
 * Simulates a file tree as an ordered map from normalized absolute paths to nodes, each a folder,
 * file or symlink with a writable flag. Queries resolve symlinks in every path component first.
 * trash, copy and remove resolve only the parent, so they act on the named item itself, even when
 * it is a link. Because the map is sorted, a folder's descendants are the keys that begin with its
 * path plus a slash, and itemCount and subtree read them as one range. put fills in missing
 * ancestors with default nodes.
 */
#include "Platform/Sim/SimApplicationFolders.h"

#include <filesystem>

namespace orvane::sim {

SimApplicationFolders::SimApplicationFolders(SimTrace& trace) : trace_(trace) {
  const std::string home = kHome;
  // A root node ends put's ancestor recursion, and it lets find("/") succeed.
  put("/", {});
  addFolder(home + "/Downloads");
  addFolder(home + "/.Trash");
  addBundle("/Applications/Orvane.app");
  // This folder is read-only, so trash and remove refuse items directly inside it.
  addFolder("/System/Applications", false);
  directories_ = {home + "/Applications", "/Applications", "/Network/Applications", "/System/Applications"};
}

std::string SimApplicationFolders::normal(const std::string& path) {
  // "/a//b/../c/" normalizes to "/a/c/", and the loop then strips the trailing slash to give
  // "/a/c"; an empty result becomes "/".
  std::string out = std::filesystem::path(path).lexically_normal().generic_string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? "/" : out;
}

std::string SimApplicationFolders::parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // A name with no slash, or one directly under the root, has "/" as its parent.
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string SimApplicationFolders::nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SimApplicationFolders::resolvingSymlinks(const std::string& path) const {
  std::string current = normal(path);
  // A link cycle gives up after this many steps and answers the path as given.
  for (int step = 0; step < 40; ++step) {
    bool replaced = false;
    std::string prefix;
    std::size_t start = 1;
    // Tries each prefix in turn ("/a", "/a/b", ...) and rewrites the path at the first symlink
    // found. A relative target is joined to the link's parent, so "/a/L" pointing to "b" turns
    // "/a/L/x" into "/a/b/x". The scan then starts again on the new path.
    while (start <= current.size()) {
      auto end = current.find('/', start);
      if (end == std::string::npos) end = current.size();
      prefix = current.substr(0, end);
      if (const Node* node = find(prefix); node != nullptr && node->type == Type::symlink) {
        const std::string target =
            node->target.starts_with('/') ? node->target : parentOf(prefix) + "/" + node->target;
        current = normal(target + current.substr(end));
        replaced = true;
        break;
      }
      start = end + 1;
    }
    if (!replaced) return current;
  }
  // After 40 rewrites the path is treated as a cycle and returned normalized but unresolved.
  return normal(path);
}

std::string SimApplicationFolders::resolvingParent(const std::string& path) const {
  const std::string n = normal(path);
  if (n == "/") return n;
  // Only the parent is resolved; the last component stays as named.
  const std::string parent = resolvingSymlinks(parentOf(n));
  return parent == "/" ? "/" + nameOf(n) : parent + "/" + nameOf(n);
}

const SimApplicationFolders::Node* SimApplicationFolders::find(const std::string& resolved) const {
  const auto it = nodes_.find(resolved);
  return it == nodes_.end() ? nullptr : &it->second;
}

void SimApplicationFolders::put(const std::string& path, Node node) {
  const std::string n = normal(path);
  // Creates each missing ancestor recursively, from the top down.
  if (n != "/" && find(parentOf(n)) == nullptr) put(parentOf(n), {});
  nodes_[n] = std::move(node);
}

bool SimApplicationFolders::exists(const std::string& path) const {
  return find(resolvingSymlinks(path)) != nullptr;
}

bool SimApplicationFolders::isDirectory(const std::string& path) const {
  const Node* node = find(resolvingSymlinks(path));
  return node != nullptr && node->type == Type::folder;
}

bool SimApplicationFolders::isWritable(const std::string& path) const {
  const Node* node = find(resolvingSymlinks(path));
  return node != nullptr && node->writable;
}

std::size_t SimApplicationFolders::itemCount(const std::string& path) const {
  const std::string folder = resolvingSymlinks(path);
  const Node* node = find(folder);
  if (node == nullptr || node->type != Type::folder) return 0;
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  std::size_t count = 0;
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix); ++it) {
    // Counts only direct children: with "/A/x" and "/A/x/y" present, "/A" has one item.
    if (it->first.find('/', prefix.size()) == std::string::npos) ++count;
  }
  return count;
}

std::vector<std::string> SimApplicationFolders::subtree(const std::string& path) const {
  std::vector<std::string> out;
  // The path is used as given, without resolving links; listRecursive resolves before calling
  // this.
  if (find(path) == nullptr) return out;
  out.push_back(path);
  // The trailing slash keeps a sibling such as "/Ab" out of the range for "/A".
  const std::string prefix = path == "/" ? "/" : path + "/";
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix); ++it) {
    out.push_back(it->first);
  }
  return out;
}

void SimApplicationFolders::erase(const std::string& path) {
  for (const auto& p : subtree(path)) nodes_.erase(p);
}

bool SimApplicationFolders::trash(const std::string& path) {
  trace_.record("files.trash " + path);
  const std::string item = resolvingParent(path);
  const Node* parent = find(parentOf(item));
  // This fails when the failure switch is on, the item is missing, or its parent is missing or
  // read-only. The item's own writable flag is not checked.
  if (trashFails_ || find(item) == nullptr || parent == nullptr || !parent->writable) return false;
  // The item and its descendants are copied under the home folder's .Trash by name, and then the
  // original is erased.
  const std::string bin = std::string(kHome) + "/.Trash/" + nameOf(item);
  for (const auto& p : subtree(item)) nodes_[bin + p.substr(item.size())] = nodes_.at(p);
  erase(item);
  trashed_.push_back(path);
  return true;
}

bool SimApplicationFolders::copy(const std::string& from, const std::string& to) {
  trace_.record("files.copy " + from + " -> " + to);
  const std::string source = resolvingParent(from);
  const std::string destination = resolvingParent(to);
  const Node* parent = find(parentOf(destination));
  if (copyFails_ || find(source) == nullptr || find(destination) != nullptr || parent == nullptr ||
      parent->type != Type::folder || !parent->writable || destination.starts_with(source + "/")) {
    return false;
  }
  // Each node is copied with the source prefix replaced, so copying "/A" to "/B" turns "/A/x" into
  // "/B/x".
  for (const auto& p : subtree(source)) nodes_[destination + p.substr(source.size())] = nodes_.at(p);
  return true;
}

bool SimApplicationFolders::remove(const std::string& path) {
  trace_.record("files.remove " + path);
  const std::string item = resolvingParent(path);
  const Node* parent = find(parentOf(item));
  if (removeFails_ || find(item) == nullptr || parent == nullptr || !parent->writable) return false;
  erase(item);
  return true;
}

void SimApplicationFolders::addFolder(const std::string& path, bool writable) {
  put(path, {Type::folder, writable, {}});
}

void SimApplicationFolders::addBundle(const std::string& path, bool writable) {
  addFolder(path, writable);
  // The bundle folder, its Contents folder and Info.plist all get the same writable flag.
  addFolder(normal(path) + "/Contents", writable);
  addFile(normal(path) + "/Contents/Info.plist", writable);
}

void SimApplicationFolders::addFile(const std::string& path, bool writable) {
  put(path, {Type::file, writable, {}});
}

void SimApplicationFolders::addSymlink(const std::string& path, const std::string& target) {
  // The target is stored exactly as given and is resolved only during lookups, relative to the
  // link's parent.
  put(path, {Type::symlink, true, target});
}

void SimApplicationFolders::addFolderWithItems(const std::string& path, std::size_t n) {
  addFolder(path);
  // Adds files named "Item 1.app" through "Item n.app"; when n is 0, the folder is left empty.
  for (std::size_t i = 0; i < n; ++i) addFile(normal(path) + "/Item " + std::to_string(i + 1) + ".app");
}

void SimApplicationFolders::setWritable(const std::string& path, bool writable) {
  // A path that does not resolve to a node is ignored.
  if (auto it = nodes_.find(resolvingSymlinks(path)); it != nodes_.end()) it->second.writable = writable;
}

std::vector<std::string> SimApplicationFolders::listRecursive(const std::string& path) const {
  return subtree(resolvingSymlinks(path));
}

}  // namespace orvane::sim

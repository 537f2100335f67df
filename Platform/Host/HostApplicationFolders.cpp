/*
 * Answers the application-folder queries with std::filesystem and POSIX calls, passing error_code
 * overloads so that no call throws; each failure becomes false, zero, an empty list or the path
 * unchanged.
 */
#include "Platform/Host/HostApplicationFolders.h"

#include <unistd.h>

#include <filesystem>

namespace orvane::platform::host {

namespace fs = std::filesystem;

HostApplicationFolders::HostApplicationFolders(std::string programFolder) : programFolder_(std::move(programFolder)) {}

std::vector<std::string> HostApplicationFolders::applicationDirectories() const {
  // With no program folder known, no application folder is reported.
  if (programFolder_.empty()) return {};
  return {programFolder_};
}

std::string HostApplicationFolders::resolvingSymlinks(const std::string& path) const {
  std::error_code error;
  const auto resolved = fs::weakly_canonical(path, error);
  // A path that cannot be resolved comes back exactly as given.
  return error ? path : resolved.string();
}

bool HostApplicationFolders::exists(const std::string& path) const {
  std::error_code error;
  return fs::exists(path, error);
}

bool HostApplicationFolders::isDirectory(const std::string& path) const {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool HostApplicationFolders::isWritable(const std::string& path) const {
  return ::access(path.c_str(), W_OK) == 0;
}

std::size_t HostApplicationFolders::itemCount(const std::string& path) const {
  std::error_code error;
  fs::directory_iterator it(path, error);
  if (error) return 0;
  std::size_t count = 0;
  // An error at any step of the listing counts as zero items, not as the count reached so far.
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return 0;
    ++count;
  }
  return count;
}

bool HostApplicationFolders::trash(const std::string& path) {
  (void)path;
  return false;
}

bool HostApplicationFolders::copy(const std::string& from, const std::string& to) {
  std::error_code error;
  // symlink_status, so even a dangling link at the destination counts as existing and is not
  // overwritten.
  if (fs::exists(fs::symlink_status(to, error))) return false;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  return !error;
}

bool HostApplicationFolders::remove(const std::string& path) {
  std::error_code error;
  const auto removed = fs::remove_all(path, error);
  // Removing nothing, as for a missing path, reports false.
  return !error && removed > 0;
}

}  // namespace orvane::platform::host

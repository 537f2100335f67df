#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace orvane::platform::host {

// The user's settings file: a JSON object of texts (service addresses, tokens, keys) that
// are never compiled into the program. Secrets are taken only from a file that no other
// user can read, like ssh does with its keys.
class SettingsFile {
 public:
  // The largest settings file read: a few addresses and tokens need far less.
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  // <folder>/settings.json; a missing or damaged file holds no settings, and so does anything
  // that is not a regular file of at most kMaxBytes (it is never waited for or read whole).
  explicit SettingsFile(const std::filesystem::path& folder);

  // The text stored under the key, if any.
  std::optional<std::string> text(const std::string& key) const;
  // The same, but only when the file is private to its owner (mode 0600 or stricter).
  std::optional<std::string> secret(const std::string& key) const;

  bool isPrivate() const { return private_; }
  // Why a file at the path was not read ("not a regular file", "larger than 64 KiB"); nothing
  // when it was read or is missing.
  const std::optional<std::string>& refusal() const { return refusal_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::map<std::string, std::string> texts_;
  bool private_ = false;
  std::optional<std::string> refusal_;
};

}  // namespace orvane::platform::host

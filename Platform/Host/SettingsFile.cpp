/*
 * Reads settings.json once at construction through readRegularFile's size cap and regular-file
 * check, keeping only string members of a top-level object. text and secret answer from that copy.
 * secret answers only when the mode of the file that was read has no group or other bits.
 */
#include "Platform/Host/SettingsFile.h"

#include "Platform/BoundedJson.h"
#include "Platform/Host/RegularFiles.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

namespace orvane::platform::host {

SettingsFile::SettingsFile(const std::filesystem::path& folder) : path_(folder / "settings.json") {
  using Status = RegularFileRead::Status;
  const RegularFileRead read = readRegularFile(path_, kMaxBytes);
  // Only notRegular and tooLarge set a refusal; a missing or failed read leaves it empty. 65536 /
  // 1024 gives "larger than 64 KiB".
  if (read.status == Status::notRegular) refusal_ = "not a regular file";
  if (read.status == Status::tooLarge) refusal_ = "larger than " + std::to_string(kMaxBytes / 1024) + " KiB";
  if (read.status != Status::ok) return;
  const auto document = parseBoundedJson(read.bytes);
  // On this and earlier returns private_ stays false, so secret gives nothing.
  if (!document.is_object()) return;
  for (const auto& [key, value] : document.items()) {
    if (value.is_string()) texts_[key] = value.get<std::string>();
  }
  // The permissions of the file that was read, not of whatever is at the path now.
  private_ = (read.mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<std::string> SettingsFile::text(const std::string& key) const {
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> SettingsFile::secret(const std::string& key) const {
  if (!private_) return std::nullopt;
  return text(key);
}

}  // namespace orvane::platform::host

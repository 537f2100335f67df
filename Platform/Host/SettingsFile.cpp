#include "Platform/Host/SettingsFile.h"

#include "Platform/BoundedJson.h"
#include "Platform/TextFiles.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

namespace orvane::platform::host {

SettingsFile::SettingsFile(const std::filesystem::path& folder) : path_(folder / "settings.json") {
  const auto content = readSmallFile(path_);
  if (!content) return;
  const auto json = parseBoundedJson(*content);
  if (!json.is_object()) return;
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) texts_[key] = value.get<std::string>();
  }
  struct stat info {};
  private_ = ::stat(path_.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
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

#pragma once

#include <filesystem>
#include <map>

#include "Platform/SystemInfo.h"

namespace orvane::platform::host {

// Facts of a Linux machine: the hardware model from DMI, the boot time from /proc/stat, the
// system's name from os-release. `root` lets tests point it at a fake tree.
class LinuxSystemInfo final : public SystemInfo {
 public:
  explicit LinuxSystemInfo(std::filesystem::path root = "/");

  std::optional<std::vector<char>> sysctlByName(std::string_view name) const override;
  std::optional<WallTime> bootTime() const override;
  std::string operatingSystemVersionString() const override;
  std::string machine() const override;
  std::string newUuid() override;

 private:
  std::filesystem::path root_;
};

// The bundle beside the program: resources/Info.json holds the property-list keys, the
// other files of resources/ are its resources.
class FileBundle final : public Bundle {
 public:
  explicit FileBundle(std::filesystem::path resourcesDirectory);

  // $ORVANE_RESOURCES, else resources/ beside the program or a folder above it, or the installed
  // share/orvane beside the program's bin folder.
  static std::filesystem::path defaultResourcesDirectory();

  std::optional<std::string> infoString(std::string_view key) const override;
  std::optional<std::string> resourcePath(std::string_view name, std::string_view extension) const override;

 private:
  std::filesystem::path directory_;
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace orvane::platform::host

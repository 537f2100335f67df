#pragma once

#include <filesystem>
#include <functional>
#include <map>

#include "Platform/SystemInfo.h"

namespace orvane::platform::host {

// Facts of a Linux machine: the hardware model and vendor from DMI, the boot time from
// /proc/stat, the system's name from os-release, the kernel release from /proc; the locale from
// LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8" -> "de_DE"); the time zone from TZ, the
// /etc/localtime link or /etc/timezone. `root` and `environment` let tests stand in for the
// machine's files and variables.
class LinuxSystemInfo final : public SystemInfo {
 public:
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  explicit LinuxSystemInfo(std::filesystem::path root = "/", Environment environment = {});

  std::optional<std::vector<char>> sysctlByName(std::string_view name) const override;
  std::optional<WallTime> bootTime() const override;
  std::string operatingSystemVersionString() const override;
  std::string machine() const override;
  std::string kernelRelease() const override;
  std::optional<std::string> hardwareVendor() const override;
  std::string localeIdentifier() const override;
  std::string timeZoneIdentifier() const override;
  std::string newUuid() override;

 private:
  std::filesystem::path root_;
  Environment environment_;
};

// The bundle beside the program: resources/Info.json holds the property-list keys, the
// other files of resources/ are its resources.
class FileBundle final : public Bundle {
 public:
  explicit FileBundle(std::filesystem::path resourcesDirectory);

  // $ORVANE_RESOURCES, else resources/ beside the program or one folder up.
  static std::filesystem::path defaultResourcesDirectory();

  std::optional<std::string> infoString(std::string_view key) const override;
  std::optional<std::string> resourcePath(std::string_view name, std::string_view extension) const override;

 private:
  std::filesystem::path directory_;
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace orvane::platform::host

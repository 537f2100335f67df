#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/SystemInfo.h"

namespace orvane::platform::host {

// Facts of a Linux machine: the hardware model and vendor from DMI, the boot time from
// /proc/stat, the system's name from os-release, the kernel release from /proc; the locale from
// LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8" -> "de_DE"); the time zone from TZ, the
// /etc/localtime link or /etc/timezone. `root` and `environment` let tests stand in for the
// machine's files and variables. A launch by the login session is one the autostart entry made:
// it gives the program its argument (the composition root passes it on), an entry written by an
// older version a variable in the environment.
class LinuxSystemInfo final : public SystemInfo {
 public:
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  explicit LinuxSystemInfo(std::filesystem::path root = "/", Environment environment = {},
                           bool launchedWithLoginArgument = false);

  std::optional<std::vector<char>> sysctlByName(std::string_view name) const override;
  std::optional<WallTime> bootTime() const override;
  // True exactly when the autostart entry started the program (its argument, or the variable of
  // an older version's entry): here the session's start is known, so the time since boot (often
  // minutes between boot and login) never decides.
  std::optional<bool> launchedByLoginSession() const override;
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
  bool launchedWithLoginArgument_ = false;
};

// The bundle in the program's resources folder (ResourcesFolder): its Info.json holds the
// property-list keys, its other files are the resources. The bundle's path is the program's own
// file.
class FileBundle final : public Bundle {
 public:
  // Without a bundle path, the running program's file.
  explicit FileBundle(std::filesystem::path resourcesDirectory, std::optional<std::string> bundlePath = {});

  // The running program's file; nullopt when the system does not say.
  static std::optional<std::filesystem::path> currentProgram();

  std::string bundlePath() const override { return bundlePath_; }

  std::optional<std::string> infoString(std::string_view key) const override;
  std::optional<std::string> resourcePath(std::string_view name, std::string_view extension) const override;

 private:
  std::filesystem::path directory_;
  std::string bundlePath_;
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace orvane::platform::host

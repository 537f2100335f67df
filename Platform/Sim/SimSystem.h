#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/SystemInfo.h"

namespace orvane::sim {

// The simulated Mac's facts: a portable Mac with an XDR panel, settable by tests. UUIDs come
// from a counter so that runs repeat exactly.
class SimSystemInfo final : public platform::SystemInfo {
 public:
  std::optional<std::vector<char>> sysctlByName(std::string_view name) const override;
  std::optional<platform::WallTime> bootTime() const override { return bootTime_; }
  std::string operatingSystemVersionString() const override { return osVersion_; }
  std::string machine() const override { return machine_; }
  std::string kernelRelease() const override { return kernelRelease_; }
  std::optional<std::string> hardwareVendor() const override { return "Apple"; }
  std::string localeIdentifier() const override;
  std::string timeZoneIdentifier() const override;
  std::string newUuid() override;

  // nullopt: the kernel has no "hw.model"; a text is stored with its NUL.
  void setHardwareModel(std::optional<std::string> model) { hardwareModel_ = std::move(model); }
  void setRawHardwareModel(std::vector<char> bytes) { rawHardwareModel_ = std::move(bytes); }
  void setBootTime(std::optional<platform::WallTime> t) { bootTime_ = t; }
  void setOperatingSystemVersionString(std::string v) { osVersion_ = std::move(v); }
  void setMachine(std::string v) { machine_ = std::move(v); }
  void setKernelRelease(std::string v) { kernelRelease_ = std::move(v); }
  // The regional settings may change while other threads read them.
  void setLocaleIdentifier(std::string identifier);
  void setTimeZoneIdentifier(std::string identifier);

 private:
  std::optional<std::string> hardwareModel_ = "Mac15,7";
  std::optional<std::vector<char>> rawHardwareModel_;
  std::optional<platform::WallTime> bootTime_;
  std::string osVersion_ = "Version 14.5 (Build 23F79)";
  std::string machine_ = "arm64";
  std::string kernelRelease_ = "23.5.0";
  mutable std::mutex regionMutex_;
  std::string locale_ = "en_US";
  std::string timeZone_ = "Europe/Berlin";
  std::uint64_t nextUuid_ = 1;
};

class SimBundle final : public platform::Bundle {
 public:
  SimBundle();
  std::optional<std::string> infoString(std::string_view key) const override;
  std::optional<std::string> resourcePath(std::string_view name, std::string_view extension) const override;

  void setInfoString(std::string key, std::optional<std::string> value);
  void setResource(std::string nameWithExtension, std::optional<std::string> path);

 private:
  std::map<std::string, std::string, std::less<>> info_;
  std::map<std::string, std::string, std::less<>> resources_;
};

}  // namespace orvane::sim

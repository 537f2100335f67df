#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/SystemInfo.h"

namespace tallymere {

struct OperatingSystemVersion {
  std::int64_t majorVersion = 0;
  std::int64_t minorVersion = 0;
  std::int64_t patchVersion = 0;
  bool operator==(const OperatingSystemVersion&) const = default;
};

// major.minor.patch, the point and the patch left out when the patch is 0 (15.0.0 -> "15.0").
std::string osVersionString(const OperatingSystemVersion& version);

// A text value of the kernel by name ("hw.model"): none when the value is missing or empty;
// the bytes up to the first NUL, ill-formed UTF-8 replaced.
std::optional<std::string> deviceModelName(const orvane::platform::SystemInfo& system, std::string_view name);

// Every fact about the host that the module sends: one injectable object, so that the
// simulated Mac reports a Mac's texts and a Linux host its own, in the same fields and forms.
// Safe to call from any thread.
class HostInfo {
 public:
  virtual ~HostInfo() = default;

  // "macos": events, batch context and "X-TLM-Platform".
  virtual std::string platform() const = 0;
  // "macOS": the system's name in the User-Agent.
  virtual std::string systemName() const = 0;
  virtual OperatingSystemVersion operatingSystemVersion() const = 0;
  // "Apple"; none when the host cannot tell.
  virtual std::optional<std::string> deviceManufacturer() const = 0;
  // The hardware model ("MacBookPro18,1"), none when unknown.
  virtual std::optional<std::string> hardwareModel() const = 0;
  // The machine field of uname ("arm64"), none when empty.
  virtual std::optional<std::string> machine() const = 0;
  // The current locale ("en_US") and time zone ("Europe/Berlin") identifiers.
  virtual std::string localeIdentifier() const = 0;
  virtual std::string timeZoneIdentifier() const = 0;
  // The application's bundle identifier and its short version and build number.
  virtual std::optional<std::string> bundleIdentifier() const = 0;
  virtual std::optional<std::string> shortVersion() const = 0;
  virtual std::optional<std::string> buildNumber() const = 0;

  std::string osVersionString() const { return tallymere::osVersionString(operatingSystemVersion()); }
};

// The simulated Mac: a Mac's fixed texts, the system's version, model, locale and time zone
// from its system facts, the application's facts from its bundle.
class MacHostInfo final : public HostInfo {
 public:
  MacHostInfo(std::shared_ptr<const orvane::platform::SystemInfo> system,
              std::shared_ptr<const orvane::platform::Bundle> bundle);

  std::string platform() const override { return "macos"; }
  std::string systemName() const override { return "macOS"; }
  // Read from the process's version text, "Version 14.5 (Build 23F79)".
  OperatingSystemVersion operatingSystemVersion() const override;
  std::optional<std::string> deviceManufacturer() const override { return "Apple"; }
  std::optional<std::string> hardwareModel() const override;
  std::optional<std::string> machine() const override;
  std::string localeIdentifier() const override { return system_->localeIdentifier(); }
  std::string timeZoneIdentifier() const override { return system_->timeZoneIdentifier(); }
  std::optional<std::string> bundleIdentifier() const override;
  std::optional<std::string> shortVersion() const override;
  std::optional<std::string> buildNumber() const override;

 private:
  std::shared_ptr<const orvane::platform::SystemInfo> system_;
  std::shared_ptr<const orvane::platform::Bundle> bundle_;
};

// A Linux host: platform "linux"; the kernel release as the system's version (6.1.0-18-amd64
// -> 6.1.0); the hardware vendor and model as manufacturer and model; the system's locale and
// time zone.
class LinuxHostInfo final : public HostInfo {
 public:
  LinuxHostInfo(std::shared_ptr<const orvane::platform::SystemInfo> system,
                std::shared_ptr<const orvane::platform::Bundle> bundle);

  std::string platform() const override { return "linux"; }
  std::string systemName() const override { return "Linux"; }
  OperatingSystemVersion operatingSystemVersion() const override { return version_; }
  std::optional<std::string> deviceManufacturer() const override { return manufacturer_; }
  std::optional<std::string> hardwareModel() const override { return model_; }
  std::optional<std::string> machine() const override { return machine_; }
  std::string localeIdentifier() const override { return system_->localeIdentifier(); }
  std::string timeZoneIdentifier() const override { return system_->timeZoneIdentifier(); }
  std::optional<std::string> bundleIdentifier() const override;
  std::optional<std::string> shortVersion() const override;
  std::optional<std::string> buildNumber() const override;

 private:
  std::shared_ptr<const orvane::platform::SystemInfo> system_;
  std::shared_ptr<const orvane::platform::Bundle> bundle_;
  // Fixed for the life of the process: read once.
  OperatingSystemVersion version_;
  std::optional<std::string> manufacturer_;
  std::optional<std::string> model_;
  std::optional<std::string> machine_;
};

// Parses the leading "major[.minor[.patch]]" of a version text; missing parts are 0.
std::optional<OperatingSystemVersion> parseVersionNumbers(std::string_view text);

}  // namespace tallymere

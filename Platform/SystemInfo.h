#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Time.h"

namespace orvane::platform {

// Facts about the machine, the running system and the user's regional settings. Safe to call
// from any thread.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // A kernel value by name, as raw bytes (a text value ends with its NUL). "hw.model" is the
  // hardware model. nullopt when the kernel has no such value.
  virtual std::optional<std::vector<char>> sysctlByName(std::string_view name) const = 0;
  // When the system booted (wall clock), if known.
  virtual std::optional<WallTime> bootTime() const = 0;
  // Human-readable operating-system version, e.g. "Version 14.5 (Build 23F79)".
  virtual std::string operatingSystemVersionString() const = 0;
  // The machine field of uname ("arm64", "x86_64").
  virtual std::string machine() const = 0;
  // The kernel's release ("6.1.0-18-amd64", "23.5.0"); empty when unknown.
  virtual std::string kernelRelease() const = 0;
  // The maker of the machine ("Apple", "LENOVO"); nullopt when the system does not tell.
  virtual std::optional<std::string> hardwareVendor() const = 0;
  // The user's locale ("en_US", "de_DE"; "en_US_POSIX" for the C locale) and time zone
  // ("Europe/Berlin"; "UTC" when unknown) identifiers, read afresh at every call.
  virtual std::string localeIdentifier() const = 0;
  virtual std::string timeZoneIdentifier() const = 0;
  // A fresh UUID in upper-case canonical form.
  virtual std::string newUuid() = 0;
};

// The application bundle: its property-list keys and its resources.
class Bundle {
 public:
  virtual ~Bundle() = default;
  // The key's value when it is stored as a text; nullopt when missing or not a text.
  virtual std::optional<std::string> infoString(std::string_view key) const = 0;
  // The path of a bundled resource, when it exists.
  virtual std::optional<std::string> resourcePath(std::string_view name,
                                                  std::string_view extension) const = 0;
};

}  // namespace orvane::platform

#include "Tallymere/HostInfo.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "Platform/TextFiles.h"
#include "Platform/Unicode.h"

namespace tallymere {

using orvane::platform::readSmallFile;
using orvane::platform::trimmedAscii;

namespace {

std::optional<std::string> nonEmpty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// The zone name after ".../zoneinfo/" in a path, without the "posix/" or "right/" variants.
std::optional<std::string> zoneFromPath(std::string_view path) {
  const auto at = path.find("zoneinfo/");
  if (at == std::string_view::npos) return std::nullopt;
  auto zone = path.substr(at + 9);
  for (std::string_view variant : {"posix/", "right/"}) {
    if (zone.substr(0, variant.size()) == variant) zone.remove_prefix(variant.size());
  }
  if (zone.empty()) return std::nullopt;
  return std::string(zone);
}

}  // namespace

std::string osVersionString(const OperatingSystemVersion& v) {
  std::string text = std::to_string(v.majorVersion);
  text += '.';
  text += std::to_string(v.minorVersion);
  if (v.patchVersion != 0) {
    text += '.';
    text += std::to_string(v.patchVersion);
  }
  return text;
}

std::optional<OperatingSystemVersion> parseVersionNumbers(std::string_view text) {
  std::int64_t parts[3] = {0, 0, 0};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    const auto [next, error] = std::from_chars(p, end, parts[i]);
    if (error != std::errc() || parts[i] < 0) {
      if (i == 0) return std::nullopt;
      parts[i] = 0;
      break;
    }
    p = next;
    if (i < 2 && (p == end || *p != '.')) break;
    if (i < 2) ++p;
  }
  return OperatingSystemVersion{parts[0], parts[1], parts[2]};
}

std::optional<std::string> deviceModelName(const orvane::platform::SystemInfo& system,
                                           std::string_view name) {
  const auto bytes = system.sysctlByName(name);
  if (!bytes || bytes->empty()) return std::nullopt;
  const std::string_view raw(bytes->data(), bytes->size());
  const auto text = raw.substr(0, raw.find('\0'));
  if (text.empty()) return std::nullopt;
  return orvane::platform::repairUtf8(text);
}

// --- MacHostInfo ---

MacHostInfo::MacHostInfo(std::shared_ptr<const orvane::platform::SystemInfo> system,
                         std::shared_ptr<const orvane::platform::Bundle> bundle)
    : system_(std::move(system)), bundle_(std::move(bundle)) {}

OperatingSystemVersion MacHostInfo::operatingSystemVersion() const {
  const auto text = system_->operatingSystemVersionString();
  std::string_view rest = text;
  if (const auto at = rest.find("Version "); at != std::string_view::npos) rest.remove_prefix(at + 8);
  return parseVersionNumbers(rest).value_or(OperatingSystemVersion{});
}

std::optional<std::string> MacHostInfo::hardwareModel() const {
  return deviceModelName(*system_, "hw.model");
}

std::optional<std::string> MacHostInfo::machine() const {
  return nonEmpty(system_->machine());
}

std::string MacHostInfo::localeIdentifier() const {
  std::lock_guard lock(mutex_);
  return locale_;
}

std::string MacHostInfo::timeZoneIdentifier() const {
  std::lock_guard lock(mutex_);
  return timeZone_;
}

void MacHostInfo::setLocaleIdentifier(std::string identifier) {
  std::lock_guard lock(mutex_);
  locale_ = std::move(identifier);
}

void MacHostInfo::setTimeZoneIdentifier(std::string identifier) {
  std::lock_guard lock(mutex_);
  timeZone_ = std::move(identifier);
}

std::optional<std::string> MacHostInfo::bundleIdentifier() const {
  return bundle_->infoString("CFBundleIdentifier");
}

std::optional<std::string> MacHostInfo::shortVersion() const {
  return bundle_->infoString("CFBundleShortVersionString");
}

std::optional<std::string> MacHostInfo::buildNumber() const {
  return bundle_->infoString("CFBundleVersion");
}

// --- LinuxHostInfo ---

LinuxHostInfo::LinuxHostInfo(std::shared_ptr<const orvane::platform::SystemInfo> system,
                             std::shared_ptr<const orvane::platform::Bundle> bundle,
                             std::filesystem::path root, Environment environment)
    : bundle_(std::move(bundle)), root_(std::move(root)), environment_(std::move(environment)) {
  if (!environment_) {
    environment_ = [](const char* name) -> std::optional<std::string> {
      if (const char* value = std::getenv(name)) return std::string(value);
      return std::nullopt;
    };
  }
  if (auto release = readSmallFile(root_ / "proc/sys/kernel/osrelease")) {
    version_ = parseVersionNumbers(trimmedAscii(*release)).value_or(OperatingSystemVersion{});
  }
  if (auto vendor = readSmallFile(root_ / "sys/class/dmi/id/sys_vendor")) {
    manufacturer_ = nonEmpty(orvane::platform::repairUtf8(trimmedAscii(*vendor)));
  }
  model_ = deviceModelName(*system, "hw.model");
  machine_ = nonEmpty(system->machine());
}

std::string LinuxHostInfo::localeIdentifier() const {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = environment_(name);
    if (!value || value->empty()) continue;
    // "de_DE.UTF-8@euro" -> "de_DE"; the C locale is the POSIX one.
    auto identifier = value->substr(0, value->find_first_of(".@"));
    if (identifier.empty() || identifier == "C" || identifier == "POSIX") return "en_US_POSIX";
    return orvane::platform::repairUtf8(identifier);
  }
  return "en_US_POSIX";
}

std::string LinuxHostInfo::timeZoneIdentifier() const {
  if (const auto tz = environment_("TZ"); tz && !tz->empty()) {
    std::string_view value = *tz;
    if (value.front() == ':') value.remove_prefix(1);
    if (auto zone = zoneFromPath(value)) return orvane::platform::repairUtf8(*zone);
    if (!value.empty() && value.front() != '/') return orvane::platform::repairUtf8(value);
  }
  std::error_code error;
  const auto link = std::filesystem::read_symlink(root_ / "etc/localtime", error);
  if (!error) {
    if (auto zone = zoneFromPath(link.string())) return orvane::platform::repairUtf8(*zone);
  }
  if (auto text = readSmallFile(root_ / "etc/timezone")) {
    auto zone = trimmedAscii(std::string_view(*text).substr(0, text->find('\n')));
    if (!zone.empty()) return orvane::platform::repairUtf8(zone);
  }
  return "UTC";
}

std::optional<std::string> LinuxHostInfo::bundleIdentifier() const {
  return bundle_->infoString("CFBundleIdentifier");
}

std::optional<std::string> LinuxHostInfo::shortVersion() const {
  return bundle_->infoString("CFBundleShortVersionString");
}

std::optional<std::string> LinuxHostInfo::buildNumber() const {
  return bundle_->infoString("CFBundleVersion");
}

}  // namespace tallymere

/*
 * Builds host facts for Mac and Linux from system and bundle sources, with helpers that format and
 * parse version numbers and read kernel text values. The Mac host reads its version text on every
 * call; the Linux host reads version, vendor, model and machine once, in its constructor.
 */
#include "Tallymere/HostInfo.h"

#include <charconv>

#include "Platform/Unicode.h"

namespace tallymere {

namespace {

// Turns an empty text into none.
std::optional<std::string> nonEmpty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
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
  // Reads up to three numbers separated by points: "14.5 (Build" gives 14.5.0, "15" gives 15.0.0,
  // "6.1.0-18" gives 6.1.0.
  for (int i = 0; i < 3; ++i) {
    const auto [next, error] = std::from_chars(p, end, parts[i]);
    // from_chars accepts a leading minus, so negatives are refused here; a bad first part fails
    // the parse, a bad later part becomes 0 and ends it ("15.x" gives 15.0.0).
    if (error != std::errc() || parts[i] < 0) {
      if (i == 0) return std::nullopt;
      parts[i] = 0;
      break;
    }
    p = next;
    // Text after a number that is not a point ends the parse.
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
  // Keeps only the bytes before the first NUL, all of them when there is none.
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
  // Skips past "Version " (8 characters) when present; otherwise the whole text is parsed.
  if (const auto at = rest.find("Version "); at != std::string_view::npos) rest.remove_prefix(at + 8);
  // A text that does not start with a number yields 0.0.0.
  return parseVersionNumbers(rest).value_or(OperatingSystemVersion{});
}

std::optional<std::string> MacHostInfo::hardwareModel() const {
  return deviceModelName(*system_, "hw.model");
}

std::optional<std::string> MacHostInfo::machine() const {
  return nonEmpty(system_->machine());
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
                             std::shared_ptr<const orvane::platform::Bundle> bundle)
    : system_(std::move(system)), bundle_(std::move(bundle)) {
  // The kernel release 6.1.0-18-amd64 parses as 6.1.0; a release that does not start with a number
  // gives 0.0.0.
  version_ = parseVersionNumbers(system_->kernelRelease()).value_or(OperatingSystemVersion{});
  manufacturer_ = system_->hardwareVendor();
  model_ = deviceModelName(*system_, "hw.model");
  machine_ = nonEmpty(system_->machine());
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

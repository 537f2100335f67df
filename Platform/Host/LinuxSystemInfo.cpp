/*
 * Answers the SystemInfo queries by reading files under root_ (DMI, device tree, /proc,
 * os-release, the zoneinfo link) and variables through environment_. It calls uname for the
 * machine type, and for the kernel release only as a fallback when root_ is "/". Every query reads
 * afresh and caches nothing, so the queries may be called in any order. FileBundle keeps the
 * string values of Info.json from construction, while resourcePath checks the folder at each call.
 */
#include "Platform/Host/LinuxSystemInfo.h"

#include "Platform/Host/XdgAutostartLoginItems.h"
#include "Platform/TextFiles.h"
#include "Platform/Unicode.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace orvane::platform::host {

namespace {

// Strips one matching pair of single or double quotes, as os-release values may carry; a lone
// quote or a mismatched pair such as "x' stays as it is.
std::string unquoted(std::string s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    s = s.substr(1, s.size() - 2);
  }
  return s;
}

// The zone name after ".../zoneinfo/" in a path, without the "posix/" or "right/" variants.
std::optional<std::string> zoneFromPath(std::string_view path) {
  constexpr std::string_view kZoneinfo = "zoneinfo/";
  const auto at = path.find(kZoneinfo);
  if (at == std::string_view::npos) return std::nullopt;
  auto zone = path.substr(at + kZoneinfo.size());
  // The variants are checked in list order, so "posix/right/X" loses both prefixes and gives "X",
  // while "right/posix/X" gives "posix/X".
  for (std::string_view variant : {"posix/", "right/"}) {
    if (zone.starts_with(variant)) zone.remove_prefix(variant.size());
  }
  // A path ending in "zoneinfo/" gives nothing rather than an empty zone.
  if (zone.empty()) return std::nullopt;
  return std::string(zone);
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(std::filesystem::path root, Environment environment, bool launchedWithLoginArgument)
    : root_(std::move(root)), environment_(std::move(environment)), launchedWithLoginArgument_(launchedWithLoginArgument) {
  // An empty Environment means the real process environment; a variable that is set but empty
  // reads as an empty string, not nullopt.
  if (!environment_) {
    environment_ = [](const char* name) -> std::optional<std::string> {
      if (const char* value = std::getenv(name)) return std::string(value);
      return std::nullopt;
    };
  }
}

std::optional<bool> LinuxSystemInfo::launchedByLoginSession() const {
  if (launchedWithLoginArgument_) return true;
  const std::string marker(XdgAutostartLoginItems::kOlderLaunchedAtLoginVariable);
  // Only the exact value "1" counts; an unset variable or any other value gives false, never
  // nullopt.
  return environment_(marker.c_str()) == std::optional<std::string>("1");
}

std::optional<std::vector<char>> LinuxSystemInfo::sysctlByName(std::string_view name) const {
  // Only "hw.model" is answered: DMI's product name first, the device-tree model when that file is
  // missing or blank.
  if (name != "hw.model") return std::nullopt;
  for (const char* file : {"sys/class/dmi/id/product_name", "sys/firmware/devicetree/base/model"}) {
    if (auto text = readSmallFile(root_ / file)) {
      // Device-tree values carry their own NUL; DMI values end with a newline.
      auto model = trimmedAscii(text->substr(0, text->find('\0')));
      if (model.empty()) continue;
      // The bytes end with a NUL, as a sysctl string does: "Board 1" becomes eight bytes.
      std::vector<char> bytes(model.begin(), model.end());
      bytes.push_back('\0');
      return bytes;
    }
  }
  return std::nullopt;
}

std::optional<WallTime> LinuxSystemInfo::bootTime() const {
  auto stat = readSmallFile(root_ / "proc/stat");
  if (!stat) return std::nullopt;
  std::istringstream lines(*stat);
  std::string line;
  while (std::getline(lines, line)) {
    // The value after "btime " is seconds since the epoch; the first btime line decides, and one
    // stoll cannot parse gives nullopt without looking further.
    if (line.rfind("btime ", 0) == 0) {
      try {
        return WallTime(std::chrono::seconds(std::stoll(line.substr(6))));
      } catch (...) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

std::string LinuxSystemInfo::operatingSystemVersionString() const {
  std::string name = "Linux";
  for (const char* file : {"etc/os-release", "usr/lib/os-release"}) {
    auto text = readSmallFile(root_ / file);
    if (!text) continue;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      // A later PRETTY_NAME line overrides an earlier one; an empty value keeps the name found so
      // far.
      if (line.rfind("PRETTY_NAME=", 0) == 0) {
        auto value = unquoted(trimmedAscii(line.substr(12)));
        if (!value.empty()) name = value;
      }
    }
    // The first readable file decides, so usr/lib/os-release is read only when etc/os-release is
    // missing, even if the latter has no PRETTY_NAME.
    break;
  }
  const std::string release = kernelRelease();
  // PRETTY_NAME "Example OS" and release "6.1.0" give "Example OS (Kernel 6.1.0)".
  if (!release.empty()) return name + " (Kernel " + release + ")";
  return name;
}

std::string LinuxSystemInfo::kernelRelease() const {
  if (auto release = readSmallFile(root_ / "proc/sys/kernel/osrelease")) return trimmedAscii(*release);
  utsname u{};
  // uname describes the running kernel, so it is asked only when root_ is the real root; under a
  // fixture tree without the file the release stays empty.
  if (root_ == "/" && uname(&u) == 0) return u.release;
  return "";
}

std::optional<std::string> LinuxSystemInfo::hardwareVendor() const {
  auto vendor = readSmallFile(root_ / "sys/class/dmi/id/sys_vendor");
  if (!vendor) return std::nullopt;
  auto text = repairUtf8(trimmedAscii(*vendor));
  if (text.empty()) return std::nullopt;
  return text;
}

std::string LinuxSystemInfo::localeIdentifier() const {
  // The first variable that is set and non-empty decides, so LANG counts only without LC_ALL and
  // LC_MESSAGES.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = environment_(name);
    if (!value || value->empty()) continue;
    // "de_DE.UTF-8@euro" -> "de_DE"; the C locale is the POSIX one.
    auto identifier = value->substr(0, value->find_first_of(".@"));
    if (identifier.empty() || identifier == "C" || identifier == "POSIX") return "en_US_POSIX";
    return repairUtf8(identifier);
  }
  return "en_US_POSIX";
}

std::string LinuxSystemInfo::timeZoneIdentifier() const {
  // ":/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris"; ":Europe/Paris" has no "zoneinfo/"
  // and no leading slash, so it is taken whole; an absolute path outside a zoneinfo folder falls
  // through to the link.
  if (const auto tz = environment_("TZ"); tz && !tz->empty()) {
    std::string_view value = *tz;
    if (value.front() == ':') value.remove_prefix(1);
    if (auto zone = zoneFromPath(value)) return repairUtf8(*zone);
    if (!value.empty() && value.front() != '/') return repairUtf8(value);
  }
  std::error_code error;
  // The link's own target may be relative, such as "../usr/share/zoneinfo/UTC"; zoneFromPath needs
  // only its "zoneinfo/" part.
  const auto link = std::filesystem::read_symlink(root_ / "etc/localtime", error);
  if (!error) {
    if (auto zone = zoneFromPath(link.string())) return repairUtf8(*zone);
  }
  if (auto text = readSmallFile(root_ / "etc/timezone")) {
    // Only the first line of /etc/timezone counts.
    auto zone = trimmedAscii(std::string_view(*text).substr(0, text->find('\n')));
    if (!zone.empty()) return repairUtf8(zone);
  }
  return "UTC";
}

std::string LinuxSystemInfo::machine() const {
  utsname u{};
  // The running system is read even when root_ is a fixture tree.
  if (uname(&u) != 0) return "";
  return u.machine;
}

std::string LinuxSystemInfo::newUuid() {
  std::random_device random;
  std::array<unsigned char, 16> b{};
  // Only the low eight bits of each random_device result are kept, one call per byte.
  for (auto& byte : b) byte = static_cast<unsigned char>(random() & 0xFF);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // 36 characters plus the terminating NUL; the hex digits are upper case.
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return text;
}

FileBundle::FileBundle(std::filesystem::path resourcesDirectory, std::optional<std::string> bundlePath)
    : directory_(std::move(resourcesDirectory)) {
  // An explicit bundle path wins; otherwise the running program's file, or an empty path when
  // /proc/self/exe cannot be read.
  if (bundlePath) {
    bundlePath_ = std::move(*bundlePath);
  } else if (auto program = currentProgram()) {
    bundlePath_ = program->string();
  }
  auto text = readSmallFile(directory_ / "Info.json");
  if (!text) return;
  // With exceptions off, malformed text yields a discarded value instead of throwing; that value,
  // a missing file, or a top level that is not an object leaves texts_ empty.
  auto info = nlohmann::json::parse(*text, nullptr, false);
  if (!info.is_object()) return;
  for (const auto& [key, value] : info.items()) {
    // Values that are not strings, such as numbers or arrays, are dropped.
    if (value.is_string()) texts_.emplace(key, value.get<std::string>());
  }
}

std::optional<std::filesystem::path> FileBundle::currentProgram() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe;
}

std::optional<std::string> FileBundle::infoString(std::string_view key) const {
  // texts_ compares with std::less<>, so the string_view key is looked up without building a
  // std::string.
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> FileBundle::resourcePath(std::string_view name, std::string_view extension) const {
  // Empty names and names or extensions with a slash are refused, so a lookup cannot reach into a
  // subfolder.
  if (name.empty() || name.find('/') != std::string_view::npos ||
      extension.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string file(name);
  // "icon" with "png" gives "icon.png"; an empty extension uses the name as it is.
  if (!extension.empty()) file += "." + std::string(extension);
  const auto path = directory_ / file;
  std::error_code error;
  // Only a regular file counts (a link is followed); a folder, a missing file or a failed check
  // gives nullopt.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return path.string();
}

}  // namespace orvane::platform::host

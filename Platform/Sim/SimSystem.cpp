/*
 * Simulated system facts and app bundle contents answer from fields a test can set; the hardware
 * model, locale, time zone, info keys and resources keep fixed defaults until overridden, and
 * UUIDs are numbered from a counter so that runs repeat.
 */
#include "Platform/Sim/SimSystem.h"

#include <cstdio>

namespace orvane::sim {

// Only "hw.model" answers. Raw bytes set by a test take precedence over the text model, which
// gains a trailing NUL, so a 7-character model comes back as 8 bytes.
std::optional<std::vector<char>> SimSystemInfo::sysctlByName(std::string_view name) const {
  if (name != "hw.model") return std::nullopt;
  if (rawHardwareModel_) return rawHardwareModel_;
  if (!hardwareModel_) return std::nullopt;
  std::vector<char> bytes(hardwareModel_->begin(), hardwareModel_->end());
  bytes.push_back('\0');
  return bytes;
}

std::string SimSystemInfo::newUuid() {
  char text[37];
  // The counter fills the last group as 12 upper-case hex digits: 1 gives ...000000000001 and 255
  // gives ...0000000000FF. The 37 chars hold the 36-character text and its terminator.
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llX",
                static_cast<unsigned long long>(nextUuid_++));
  return text;
}

std::string SimSystemInfo::localeIdentifier() const {
  std::lock_guard lock(regionMutex_);
  return locale_;
}

std::string SimSystemInfo::timeZoneIdentifier() const {
  std::lock_guard lock(regionMutex_);
  return timeZone_;
}

void SimSystemInfo::setLocaleIdentifier(std::string identifier) {
  std::lock_guard lock(regionMutex_);
  locale_ = std::move(identifier);
}

void SimSystemInfo::setTimeZoneIdentifier(std::string identifier) {
  std::lock_guard lock(regionMutex_);
  timeZone_ = std::move(identifier);
}

SimBundle::SimBundle() {
  info_ = {{"CFBundleIdentifier", "com.quillmoss.orvane"}, {"CFBundleShortVersionString", "1.0.0"}, {"CFBundleVersion", "1"}};
  resources_ = {{"hdr_black.mov", "/Sim/Orvane.app/Contents/Resources/hdr_black.mov"}};
}

std::optional<std::string> SimBundle::infoString(std::string_view key) const {
  if (auto it = info_.find(key); it != info_.end()) return it->second;
  return std::nullopt;
}

// With an empty extension the name is looked up as it stands; otherwise name and extension are
// joined by a dot, matching the keys setResource stores.
std::optional<std::string> SimBundle::resourcePath(std::string_view name, std::string_view extension) const {
  std::string file(name);
  if (!extension.empty()) {
    file += '.';
    file += extension;
  }
  if (auto it = resources_.find(file); it != resources_.end()) return it->second;
  return std::nullopt;
}

void SimBundle::setInfoString(std::string key, std::optional<std::string> value) {
  if (value) {
    info_[std::move(key)] = std::move(*value);
  } else {
    info_.erase(key);
  }
}

void SimBundle::setResource(std::string nameWithExtension, std::optional<std::string> path) {
  if (path) {
    resources_[std::move(nameWithExtension)] = std::move(*path);
  } else {
    resources_.erase(nameWithExtension);
  }
}

}  // namespace orvane::sim

/*
 * Finds the backlight device under a class/backlight folder and reads its level from the kernel's
 * files. Each readLevel() searches for the device afresh, so a device that appears or vanishes is
 * seen at the next read. getBrightness() answers only for displays that the given predicate calls
 * built-in.
 */
#include "Platform/Desktop/Linux/PanelBrightness.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/TextFiles.h"

namespace orvane::platform::desktop {

namespace {

std::optional<long long> readNumber(const std::filesystem::path& path) {
  const auto text = readSmallFile(path);
  if (!text) return std::nullopt;
  const std::string trimmed = trimmedAscii(*text);
  long long value = 0;
  const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // Rejects trailing text, so "12 5" or "12abc" gives nullopt rather than 12.
  if (ec != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
  return value;
}

}  // namespace

PanelBrightness::PanelBrightness(std::function<bool(DisplayId)> isBuiltin, std::filesystem::path root)
    : isBuiltin_(std::move(isBuiltin)), root_(std::move(root)) {}

std::optional<std::filesystem::path> PanelBrightness::panelDevice() const {
  std::error_code ec;
  std::vector<std::filesystem::path> devices;
  for (const auto& entry : std::filesystem::directory_iterator(root_, ec)) devices.push_back(entry.path());
  // Sorted so that two devices of one type give the same pick on every read: the first by name.
  std::sort(devices.begin(), devices.end());
  for (const char* type : std::array{"firmware", "platform", "raw"}) {
    for (const auto& device : devices) {
      const auto text = readSmallFile(device / "type");
      if (text && trimmedAscii(*text) == type) return device;
    }
  }
  return std::nullopt;
}

std::optional<BacklightLevel> PanelBrightness::readLevel() const {
  const auto device = panelDevice();
  if (!device) return std::nullopt;
  const auto max = readNumber(*device / "max_brightness");
  auto level = readNumber(*device / "actual_brightness");
  if (!level) level = readNumber(*device / "brightness");
  // A maximum of zero would make the fraction meaningless; a level above the maximum, say 1200 of
  // 1000, is clamped to 1000.
  if (!max || !level || *max <= 0) return std::nullopt;
  return BacklightLevel{device->filename().string(), std::clamp(*level, 0LL, *max), *max};
}

float PanelBrightness::getBrightness(DisplayId id) {
  if (id == 0 || !isBuiltin_ || !isBuiltin_(id)) return 0.0f;
  const auto level = readLevel();
  return level ? static_cast<float>(level->fraction()) : 0.0f;
}

void PanelBrightness::setBrightness(DisplayId, float) {}

}  // namespace orvane::platform::desktop

#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Displays.h"

namespace orvane::platform::desktop {

// The panel's backlight level as the kernel reports it.
struct BacklightLevel {
  std::string device;  // the name under class/backlight
  long long brightness = 0;
  long long maxBrightness = 0;
  // brightness / maxBrightness, in 0...1.
  double fraction() const { return maxBrightness > 0 ? double(brightness) / double(maxBrightness) : 0.0; }
  friend bool operator==(const BacklightLevel&, const BacklightLevel&) = default;
};

// The built-in panel's backlight from /sys/class/backlight. Read-only: on the real desktop a
// write does nothing, because the engine's lock and enable rules would otherwise force the
// backlight back to a level the desktop had dimmed it to. Other displays read 0.
class PanelBrightness final : public BrightnessControl {
 public:
  explicit PanelBrightness(std::function<bool(DisplayId)> isBuiltin,
                          std::filesystem::path root = "/sys/class/backlight");

  float getBrightness(DisplayId id) override;
  void setBrightness(DisplayId id, float level) override;

  // The panel's device: firmware interfaces first, then platform drivers, then raw GPU
  // registers (the order desktops use); nullopt when there is none.
  std::optional<std::filesystem::path> panelDevice() const;
  // The panel device's level now (what the hardware shows, else what was last asked for,
  // clamped to the maximum); nullopt without a device or a readable level.
  std::optional<BacklightLevel> readLevel() const;

 private:
  std::function<bool(DisplayId)> isBuiltin_;
  std::filesystem::path root_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "Platform/Displays.h"

namespace orvane::platform::desktop {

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

 private:
  std::function<bool(DisplayId)> isBuiltin_;
  std::filesystem::path root_;
};

}  // namespace orvane::platform::desktop

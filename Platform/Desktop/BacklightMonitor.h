#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

class QFileSystemWatcher;

namespace orvane::platform::desktop {

class UdevMonitor;

struct BacklightLevel {
  std::string device;  // the name under class/backlight
  long brightness = 0;
  long maxBrightness = 0;
  // brightness / maxBrightness, in 0...1.
  double fraction() const { return maxBrightness > 0 ? double(brightness) / double(maxBrightness) : 0.0; }
  friend bool operator==(const BacklightLevel&, const BacklightLevel&) = default;
};

// The built-in panel's backlight, read-only, from sysfs: the firmware interface when there is
// one, else the platform's, else the raw driver's. Changes (the brightness keys' effect) come
// from udev, from inotify where the files support it, and from a slow poll for drivers that
// announce nothing.
class BacklightMonitor {
 public:
  explicit BacklightMonitor(MainLoop& main, std::filesystem::path sysRoot = "/sys",
                          Ticks pollInterval = std::chrono::seconds(5));
  ~BacklightMonitor();
  BacklightMonitor(const BacklightMonitor&) = delete;
  BacklightMonitor& operator=(const BacklightMonitor&) = delete;

  // nullopt when the machine has no backlight (logged once, at construction).
  std::optional<BacklightLevel> read() const;

  // Each change of the level, read afresh.
  Observation observeChanges(std::function<void(const BacklightLevel&)> handler);

 private:
  std::optional<std::filesystem::path> device() const;
  void check();

  std::filesystem::path root_;
  ObserverList<BacklightLevel> observers_;
  std::optional<BacklightLevel> last_;
  std::unique_ptr<UdevMonitor> udev_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::shared_ptr<Timer> poll_;
};

}  // namespace orvane::platform::desktop

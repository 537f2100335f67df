#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Desktop/Linux/PanelBrightness.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

class QFileSystemWatcher;

namespace orvane::platform::desktop {

class UdevMonitor;

// The built-in panel's backlight level (read as PanelBrightness reads it) and its changes. Changes
// (the brightness keys' effect) come from udev, from inotify where the files support it, and
// from a slow poll for drivers that announce nothing; all three run only while someone observes
// (the poll ends at its first fire after the last observer went).
class BacklightMonitor {
 public:
  explicit BacklightMonitor(MainLoop& main, std::filesystem::path sysRoot = "/sys",
                            Ticks pollInterval = std::chrono::seconds(5));
  ~BacklightMonitor();
  BacklightMonitor(const BacklightMonitor&) = delete;
  BacklightMonitor& operator=(const BacklightMonitor&) = delete;

  // nullopt when the machine has no backlight (logged once, at construction).
  std::optional<BacklightLevel> read() const;

  // Each change of the level after the observation began, read afresh.
  Observation observeChanges(std::function<void(const BacklightLevel&)> handler);

 private:
  void startWatching();
  void check();

  MainLoop& main_;
  Ticks pollInterval_;
  PanelBrightness panel_;
  std::optional<std::filesystem::path> device_;
  ObserverList<BacklightLevel> observers_;
  std::optional<BacklightLevel> last_;
  std::unique_ptr<UdevMonitor> udev_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::shared_ptr<Timer> poll_;
};

}  // namespace orvane::platform::desktop

#pragma once

namespace orvane::platform {

// The crash reporter, configured from the bundle: once started it records crashes of the
// process for the next launch.
class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void start() = 0;
};

// The software-update service, configured from the bundle.
class Updater {
 public:
  virtual ~Updater() = default;
  // Starts the updater's scheduled checks.
  virtual void start() = 0;
  // A check the user asked for ("Check for Updates..."): the updater shows what it found.
  virtual void checkForUpdates() = 0;
};

}  // namespace orvane::platform

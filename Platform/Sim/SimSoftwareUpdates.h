/*
 * A crash reporter and an updater that only record trace entries; the updater also counts the
 * checks it is asked for.
 */
#pragma once

#include "Platform/Sim/SimTrace.h"
#include "Platform/SoftwareUpdates.h"

namespace orvane::sim {

// Trace: "crashReporter.start".
class SimCrashReporter final : public platform::CrashReporter {
 public:
  explicit SimCrashReporter(SimTrace& trace) : trace_(trace) {}
  void start() override { trace_.record("crashReporter.start"); }

 private:
  SimTrace& trace_;
};

// Trace: "updater.start", "updater.check".
class SimUpdater final : public platform::Updater {
 public:
  explicit SimUpdater(SimTrace& trace) : trace_(trace) {}
  void start() override { trace_.record("updater.start"); }
  void checkForUpdates() override {
    // Counted before tracing, so checks() matches the number of "updater.check" entries.
    ++checks_;
    trace_.record("updater.check");
  }
  int checks() const { return checks_; }

 private:
  SimTrace& trace_;
  int checks_ = 0;
};

}  // namespace orvane::sim

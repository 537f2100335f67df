/*
 * Simulates the application object. Launching calls the delegate's will- and did-finish hooks in
 * order. Termination asks the delegate first and then records an exit status. Once a status is
 * set, no later terminate or exit call has any effect. Each of these steps is written to the
 * trace.
 */
#include "Platform/Sim/SimApplication.h"

namespace orvane::sim {

namespace {

const char* policyName(platform::ActivationPolicy policy) {
  switch (policy) {
    case platform::ActivationPolicy::Regular:
      return "regular";
    case platform::ActivationPolicy::Accessory:
      return "accessory";
    case platform::ActivationPolicy::Prohibited:
      return "prohibited";
    case platform::ActivationPolicy::Other:
      break;
  }
  // Other, and any value not listed, is traced as "other".
  return "other";
}

}  // namespace

SimApplication::SimApplication(SimWindows& windows, SimTrace& trace) : windows_(windows), trace_(trace) {}

void SimApplication::finishLaunching(platform::ApplicationDelegate& delegate) {
  delegate_ = &delegate;
  trace_.record("app.willFinishLaunching");
  delegate.applicationWillFinishLaunching();
  // The delegate may have ended the process already (a move and relaunch).
  if (hasTerminated()) return;
  trace_.record("app.didFinishLaunching");
  delegate.applicationDidFinishLaunching();
}

void SimApplication::terminate() {
  // The first recorded status is kept; later calls return at once.
  if (hasTerminated()) return;
  trace_.record("app.terminate");
  // With no delegate yet (before finishLaunching), termination goes ahead at once with status 0.
  const auto reply = delegate_ != nullptr ? delegate_->applicationShouldTerminate() : platform::TerminateReply::now;
  if (reply != platform::TerminateReply::now) {
    // Any reply other than now counts as a refusal and leaves the application running.
    ++refused_;
    return;
  }
  exit(0);
}

void SimApplication::exit(int status) {
  if (hasTerminated()) return;
  exitStatus_ = status;
  trace_.record("app.terminated " + std::to_string(status));
}

void SimApplication::setActivationPolicy(platform::ActivationPolicy policy) {
  policy_ = policy;
  trace_.record(std::string("app.policy ") + policyName(policy));
}

void SimApplication::activate(bool ignoringOtherApps) {
  (void)ignoringOtherApps;
  ++activations_;
  active_ = true;
  trace_.record("app.activate");
}

std::vector<platform::WindowRef> SimApplication::windows() const {
  std::vector<platform::WindowRef> out;
  // Copies the windows SimWindows currently reports as live.
  for (const auto& window : windows_.liveWindows()) out.push_back(window);
  return out;
}

void SimApplication::systemLog(std::string_view line) {
  systemLog_.emplace_back(line);
  trace_.record("app.syslog " + std::string(line));
}

void SimApplication::standardOutputLine(std::string_view line) {
  standardOutput_.emplace_back(line);
  trace_.record("app.stdout " + std::string(line));
}

}  // namespace orvane::sim

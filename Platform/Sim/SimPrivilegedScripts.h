#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Platform/PrivilegedScripts.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// Privileged scripts that never run: each answers with the next scripted outcome, or succeeds
// when none is queued. Records every source it was given.
//
// Trace: "script.privileged" for every run.
class SimPrivilegedScripts final : public platform::PrivilegedScripts {
 public:
  explicit SimPrivilegedScripts(SimTrace& trace) : trace_(trace) {}

  platform::ScriptOutcome runWithAdministratorPrivileges(const std::string& scriptSource) override {
    trace_.record("script.privileged");
    sources_.push_back(scriptSource);
    if (outcomes_.empty()) return {.created = true, .succeeded = true};
    auto outcome = outcomes_.front();
    outcomes_.pop_front();
    return outcome;
  }

  void queueOutcome(platform::ScriptOutcome outcome) { outcomes_.push_back(outcome); }
  // The user cancels the password prompt.
  static platform::ScriptOutcome cancelled() {
    return {.created = true, .succeeded = false, .errorNumber = platform::kScriptUserCancelled};
  }
  const std::vector<std::string>& sources() const { return sources_; }

 private:
  SimTrace& trace_;
  std::deque<platform::ScriptOutcome> outcomes_;
  std::vector<std::string> sources_;
};

}  // namespace orvane::sim

#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Alerts.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

struct SimAlert {
  int serial = 0;                                // 1, 2, ... in the order they were begun
  platform::WindowRef host;                      // the window the sheet hangs on
  platform::ScreenRef screen;                    // the host's screen when the sheet began (may be null)
  std::optional<platform::DisplayId> displayId;  // that screen's id
  platform::AlertSpec alert;                     // buttons as shown (an alert without buttons shows "OK")
  platform::AlertCompletion completion{};
};

// Sheets waiting for an answer. A test answers one with respond(); its completion then runs as
// a main-loop task (at the next runReady/advance).
class SimAlerts final : public platform::Alerts {
 public:
  SimAlerts(SimMainLoop& loop, SimTrace& trace);

  void beginSheet(const platform::WindowRef& host, platform::AlertSpec alert,
                  platform::AlertCompletion completion) override;
  // Answers with the next queued answer, else with what the modal handler says, else with the
  // alert's last button.
  platform::AlertResponse runModal(platform::AlertSpec alert) override;

  // Modal alerts shown so far (buttons as shown), oldest first.
  const std::vector<platform::AlertSpec>& modalAlerts() const { return modals_; }
  // The answer to the next modal alert: a response code, or the button with this title (a title
  // the alert lacks answers with its last button).
  void queueModalAnswer(platform::AlertResponse response) { modalAnswers_.push_back(response); }
  void queueModalAnswer(std::string buttonTitle) { modalAnswers_.push_back(std::move(buttonTitle)); }
  void setModalHandler(std::function<platform::AlertResponse(const platform::AlertSpec&)> handler) {
    modalHandler_ = std::move(handler);
  }

  const std::vector<SimAlert>& pending() const { return pending_; }
  // Every alert ever begun, answered or not (completion dropped), oldest first.
  const std::vector<SimAlert>& shown() const { return shown_; }
  // The index in pending() of the oldest alert on this display.
  std::optional<std::size_t> pendingOn(platform::DisplayId id) const;

  // Answers the pending alert at `index` with a response code (first button 1000, then 1001...;
  // other codes for other endings). False when there is no such alert.
  bool respond(std::size_t index, platform::AlertResponse response);
  // Clicks the button with this title. False when there is no such alert or button.
  bool clickButton(std::size_t index, std::string_view title);

 private:
  SimMainLoop& loop_;
  SimTrace& trace_;
  std::vector<SimAlert> pending_;
  std::vector<SimAlert> shown_;
  int nextSerial_ = 1;
  std::vector<platform::AlertSpec> modals_;
  std::deque<std::variant<platform::AlertResponse, std::string>> modalAnswers_;
  std::function<platform::AlertResponse(const platform::AlertSpec&)> modalHandler_;
};

}  // namespace orvane::sim

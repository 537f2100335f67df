/*
 * Simulates alerts for tests. beginSheet records each sheet twice: in shown without its
 * completion, and in pending with it. respond or clickButton removes a pending sheet and posts its
 * completion to the simulated main loop. runModal answers at once from a queued answer, the
 * handler, or the last button. Every step is written to the trace, labelled with the sheet's
 * display id or "none".
 */
#include "Platform/Sim/SimAlerts.h"

#include <string>

namespace orvane::sim {

namespace {

std::string idText(const std::optional<platform::DisplayId>& id) {
  return id ? std::to_string(*id) : std::string("none");
}

}  // namespace

SimAlerts::SimAlerts(SimMainLoop& loop, SimTrace& trace) : loop_(loop), trace_(trace) {}

void SimAlerts::beginSheet(const platform::WindowRef& host, platform::AlertSpec alert,
                           platform::AlertCompletion completion) {
  SimAlert a;
  a.serial = nextSerial_++;
  a.host = host;
  // A null host gives a null screen and no display id, so pendingOn never finds that sheet.
  a.screen = host ? host->screen() : nullptr;
  if (a.screen) a.displayId = a.screen->displayId();
  if (alert.buttons.empty()) alert.buttons.push_back("OK");
  a.alert = std::move(alert);
  trace_.record("alert.begin " + idText(a.displayId));
  // The copy in shown drops the completion, so only pending holds the callback.
  SimAlert record = a;
  record.completion = nullptr;
  shown_.push_back(std::move(record));
  a.completion = std::move(completion);
  pending_.push_back(std::move(a));
}

platform::AlertResponse SimAlerts::runModal(platform::AlertSpec alert) {
  if (alert.buttons.empty()) alert.buttons.push_back("OK");
  trace_.record("alert.modal " + alert.messageText);
  modals_.push_back(alert);
  // With buttons {"OK", "Cancel"}, this is kAlertFirstButtonReturn + 1.
  const auto lastButton =
      platform::kAlertFirstButtonReturn + static_cast<platform::AlertResponse>(alert.buttons.size()) - 1;
  platform::AlertResponse response = lastButton;
  if (!modalAnswers_.empty()) {
    const auto answer = std::move(modalAnswers_.front());
    modalAnswers_.pop_front();
    // A queued code is returned as given, even if it matches no button.
    if (const auto* code = std::get_if<platform::AlertResponse>(&answer)) {
      response = *code;
    } else {
      const auto& title = std::get<std::string>(answer);
      for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        // The loop does not stop at a match, so with duplicate titles the last one wins; an
        // unknown title keeps the last-button answer.
        if (alert.buttons[i] == title) response = platform::kAlertFirstButtonReturn + static_cast<platform::AlertResponse>(i);
      }
    }
  } else if (modalHandler_) {
    response = modalHandler_(alert);
  }
  trace_.record("alert.modalEnd " + std::to_string(response));
  return response;
}

std::optional<std::size_t> SimAlerts::pendingOn(platform::DisplayId id) const {
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].displayId == id) return i;
  }
  return std::nullopt;
}

bool SimAlerts::respond(std::size_t index, platform::AlertResponse response) {
  if (index >= pending_.size()) return false;
  // The sheet is moved out before it is erased; later indexes each shift down by one.
  SimAlert a = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  trace_.record("alert.end " + idText(a.displayId) + " " + std::to_string(response));
  if (a.completion) {
    // The completion runs only when the loop runs its tasks, never inside respond.
    loop_.post([completion = std::move(a.completion), response] { completion(response); });
  }
  return true;
}

bool SimAlerts::clickButton(std::size_t index, std::string_view title) {
  if (index >= pending_.size()) return false;
  const auto& buttons = pending_[index].alert.buttons;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Unlike runModal, the first button with this title wins.
    if (buttons[i] == title)
      return respond(index, platform::kAlertFirstButtonReturn + static_cast<platform::AlertResponse>(i));
  }
  return false;
}

}  // namespace orvane::sim

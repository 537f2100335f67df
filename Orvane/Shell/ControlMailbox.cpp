#include "Orvane/Shell/ControlMailbox.h"

#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

ControlMailbox::ControlMailbox(platform::MainLoop& main, platform::PreferencesSuites& suites, OrvaneMain& engine)
    : main_(main), suites_(suites), engine_(engine) {}

ControlMailbox::~ControlMailbox() {
  if (timer_) timer_->invalidate();
}

void ControlMailbox::start() {
  if (timer_) return;
  timer_ = main_.scheduleRepeating(kPollInterval, platform::RunLoopMode::Default,
                                   [this](platform::Timer&) { pollShortcutSuite(); });
}

void ControlMailbox::pollShortcutSuite() {
  platform::Preferences& suite = suites_.suite(kSuiteName);
  // The value with the version of the suite it was read from: a write between the two stamps
  // leaves the value to the next poll.
  const auto stamp = suite.changeStamp();
  const auto stored = suite.object(kStateKey);
  if (!stored) return;
  const auto* value = std::get_if<std::string>(&*stored);
  if (value == nullptr) return;  // not a text: left in place
  if (suite.changeStamp() != stamp) return;
  if (unremoved_ && stamp && unremoved_->stamp == stamp && unremoved_->value == *value) return;
  unremoved_.reset();

  technicalLog("shortcut", loggedValue(*value));
  if (*value == "enable") {
    engine_.requestEnable(false);
    engine_.registerObservers();
  } else if (*value == "disable") {
    engine_.stopOrvane();
  }
  // Under the suite's lock, and only while the suite is still the version that was read (when
  // a removal waits for the lock: when it is written), so that a command written since, even
  // the same word again, stays for the next poll.
  if (!suite.removeIfUnchanged(kStateKey, *stored, stamp) && stamp) unremoved_ = Unremoved{*value, stamp};
}

std::string ControlMailbox::loggedValue(std::string_view value) {
  return loggedText(value, kLoggedCharacters);
}

}  // namespace orvane

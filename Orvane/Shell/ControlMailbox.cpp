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
  // The stamp before the value: a write in between makes the next poll read it again rather
  // than skip it.
  const auto stamp = suite.changeStamp();
  const auto stored = suite.object(kStateKey);
  if (!stored) return;
  const auto* value = std::get_if<std::string>(&*stored);
  if (value == nullptr) return;  // not a text: left in place
  if (unremoved_ && stamp && unremoved_->stamp == stamp && unremoved_->value == *value) return;
  unremoved_.reset();

  technicalLog("shortcut", loggedValue(*value));
  if (*value == "enable") {
    engine_.requestEnable(false);
    engine_.registerObservers();
  } else if (*value == "disable") {
    engine_.stopOrvane();
  }
  // Under the suite's lock, and only while it still holds what was read (when a removal waits
  // for the lock: what it holds then).
  if (!suite.removeIfUnchanged(kStateKey, *stored) && stamp) unremoved_ = Unremoved{*value, stamp};
}

std::string ControlMailbox::loggedValue(std::string_view value) {
  return loggedText(value, kLoggedCharacters);
}

}  // namespace orvane

#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/MainLoop.h"
#include "Platform/Preferences.h"

namespace orvane {

class OrvaneMain;

// The control mailbox: other processes write "enable" or "disable" under "orvane_state" in the
// shared preferences suite "com.orvane.shortcuts"; a poll every second acts on it and clears it.
// Main loop only.
class ControlMailbox {
 public:
  static constexpr std::string_view kSuiteName = "com.orvane.shortcuts";
  static constexpr std::string_view kStateKey = "orvane_state";
  static constexpr platform::Ticks kPollInterval = std::chrono::seconds(1);
  // A value longer than this many characters is cut in the log.
  static constexpr std::size_t kLoggedCharacters = 64;

  ControlMailbox(platform::MainLoop& main, platform::PreferencesSuites& suites, OrvaneMain& engine);
  ~ControlMailbox();
  ControlMailbox(const ControlMailbox&) = delete;
  ControlMailbox& operator=(const ControlMailbox&) = delete;

  // The repeating 1.0 s poll (default mode, so it waits while a menu is open), for this
  // object's life. Starting again does nothing.
  void start();

  // One poll: a text value is logged as "shortcut <value>", acted on ("enable": the boost is
  // requested and the engine's observers registered; "disable": the engine stops; anything else:
  // nothing) and removed, but only while the suite is still the version it was read from: a
  // command written after the read, even the same word again, waits for the next poll. A value
  // that is not a text stays untouched. A command whose removal failed (a full disk) is not
  // acted on again while the suite stays as it was; a new write, even of the same word, is a new
  // command. A removal that waits for another program's lock hides the command from the polls
  // while the suite stays that version, and is written only if it still is then.
  void pollShortcutSuite();

  // How a value written by another process appears in the log: control characters (and the
  // backslash) escaped, cut after kLoggedCharacters characters with "…" appended. "enable" and
  // "disable" come out unchanged.
  static std::string loggedValue(std::string_view value);

 private:
  platform::MainLoop& main_;
  platform::PreferencesSuites& suites_;
  OrvaneMain& engine_;
  std::shared_ptr<platform::Timer> timer_;
  // The command acted on last whose removal failed or waits, with the suite's stamp when it was
  // read.
  struct Unremoved {
    std::string value;
    std::optional<std::string> stamp;
  };
  std::optional<Unremoved> unremoved_;
};

}  // namespace orvane

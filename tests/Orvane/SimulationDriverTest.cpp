/*
 * These tests feed text scripts to a SimulationDriver and check the lines it prints, each stamped
 * in brackets with the virtual time in seconds. Session runs one whole script in its constructor:
 * the script goes in through an istringstream, the output goes into an ostringstream, and the
 * output is then split into lines. After that a test can only inspect what was printed or query
 * the driver's simulated Mac. `has` needs a whole line to match exactly. `find` returns the index
 * of the first line containing a text, so comparing two indexes checks the order of events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Orvane/Driver/SimulationDriver.h"

namespace orvane::testing {
namespace {

using platform::DisplayId;

// std::getline splits on '\n' and yields nothing after a final newline, so "a\nb\n" gives {"a",
// "b"} with no empty last element.
std::vector<std::string> outputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the script on a fresh driver and keeps what it printed.
struct Session {
  // By the time the constructor returns, every command has run, including any quit the end of
  // input triggers, so no test can step the session further.
  explicit Session(const std::string& script) {
    std::istringstream in(script);
    driver.run(in);
    lines = outputLines(out.str());
  }
  bool has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The index of the first line that contains the text; lines.size() when none does.
  std::size_t find(const std::string& text) const {
    // Taking the iterator distance from begin makes a missing text give end - begin, which is
    // lines.size(); tests rely on that to check for absence.
    return static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; }) -
        lines.begin());
  }

  // `out` is declared before `driver` because members are initialised in declaration order, and
  // the driver is built with a reference to `out`.
  std::ostringstream out;
  driver::SimulationDriver driver{out};
  std::vector<std::string> lines;
};

TEST(SimulationDriver, PrintsWhatHappensAtItsVirtualTime) {
  // Timeline: the two waits bring the clock to 3.0 and 5.0 s, so the brightness change is stamped
  // 3.000 and quit 5.000. The gamma and HDR gate lines at 2.500 occur inside the first wait.
  Session s("user returning\nlaunch login\nenable\nwait 3\nbrightness 1 0.5\nwait 2\nquit\n");
  EXPECT_TRUE(s.has("[   0.000] state initialising (orvaneStatusUpdated posted)"));
  EXPECT_TRUE(s.has("[   0.000] window shown orvane-hdr-3 on display 3"));
  EXPECT_TRUE(s.has("[   2.500] gamma written display=1 samples=256 peak=1.450"));
  EXPECT_TRUE(
      s.has("[   2.500] log HDR gate ready display 3 Pro Display XDR current=3.200 headroom=0.650 "
            "gamma=1.650"));
  EXPECT_TRUE(s.has("[   3.000] notification regularBrightnessUpdated brightness=0.500"));
  EXPECT_TRUE(s.has("[   0.000] usage event orvane_enable"));
  // Quitting stops the boost and puts the colour profiles back, then the program ends.
  const std::size_t quit = s.find("> quit");
  EXPECT_LT(quit, s.find("[   5.000] gamma restored to the colour profiles"));
  // The last three lines are taken as one vector so their exact order after quitting is checked,
  // ending with the status icon.
  const std::vector<std::string> tail(s.lines.end() - 3, s.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"[   5.000] state off (orvaneStatusUpdated posted)",
                                            "[   5.000] the program ended with exit status 0",
                                            "[   5.000] status icon orvane-sun.min-50 (template)"}));
  EXPECT_TRUE(s.driver.hasQuit());
}

TEST(SimulationDriver, BadCommandsAreReportedAndTheSessionGoesOn) {
  Session s(
      "# a comment\n\nfrobnicate now\nwait soon\nbrightness 9 0.5\nbrightness 1 1.5\nplug 3\n"
      "enable extra\nset\nenable\nquit\nenable\n");
  EXPECT_TRUE(s.has("[   0.000] error: line 3: unknown command 'frobnicate'"));
  EXPECT_TRUE(s.has("[   0.000] error: line 4: 'soon' is not a number of seconds from 0 to 86400"));
  EXPECT_TRUE(s.has("[   0.000] error: line 5: no display 9 is connected"));
  EXPECT_TRUE(s.has("[   0.000] error: line 6: '1.5' is not a level from 0 to 1"));
  EXPECT_TRUE(s.has("[   0.000] error: line 7: display 3 was not unplugged"));
  EXPECT_TRUE(s.has("[   0.000] error: line 8: usage: enable (takes no arguments)"));
  EXPECT_TRUE(s.has("[   0.000] error: line 9: usage: set KEY VALUE"));
  // The good commands after them still ran; nothing after quit did.
  EXPECT_LT(s.find("> enable"), s.find("> quit"));
  EXPECT_EQ(std::count(s.lines.begin(), s.lines.end(), "[   0.000] > enable"), 1);
}

// A quoted value such as "All Displays" keeps its space, and each `set` value is stored with a
// type (Bool, integer, text) that the exact getters below read back.
TEST(SimulationDriver, UnplugAndPlugMoveTheBoostAndPreferencesTakeTypedValues) {
  Session s(
      "set autoTurnOffAfterMinutes 1\nset autoTurnOffEnabled true\nset useDisplayTypes \"All Displays\"\n"
      "enable\nwait 3\nunplug 3\nwait 4\nplug 3\nwait 4\n");
  auto& prefs = s.driver.mac().preferences().standard();
  EXPECT_EQ(prefs.exactBool("autoTurnOffEnabled"), true);
  EXPECT_EQ(prefs.integer("autoTurnOffAfterMinutes"), 1);
  EXPECT_EQ(prefs.exactString("useDisplayTypes"), "All Displays");
  EXPECT_TRUE(s.has("[   3.000] screen parameters changed"));
  // Unplugging at 3.000 s brings a settling pause, and Orvane starts again 0.3 s later.
  EXPECT_TRUE(s.has("[   3.300] log displays settled, starting Orvane again"));
  EXPECT_TRUE(s.has("[   7.000] > plug display 3 \"Pro Display XDR\""));
  // An index below lines.size() only proves the line exists; after the replug both displays are
  // ready at 9.800 s.
  EXPECT_LT(s.find("[   9.800] log HDR gate ready display 1"), s.lines.size());
  EXPECT_LT(s.find("[   9.800] log HDR gate ready display 3"), s.lines.size());
}

TEST(SimulationDriver, BadNumbersAreRejectedNamingTheLineAndNothingHappens) {
  struct Case {
    const char* command;
    const char* error;
  };
  const Case cases[] = {
      {"wait nan", "'nan' is not a number of seconds from 0 to 86400"},
      {"wait inf", "'inf' is not a number of seconds from 0 to 86400"},
      {"wait -1", "'-1' is not a number of seconds from 0 to 86400"},
      {"wait 86400.5", "'86400.5' is not a number of seconds from 0 to 86400"},
      {"wait 1e999", "'1e999' is not a number of seconds from 0 to 86400"},
      {"brightness 1 nan", "'nan' is not a level from 0 to 1"},
      {"brightness 1 -inf", "'-inf' is not a level from 0 to 1"},
      {"brightness x 0.5", "'x' is not a display id"},
      {"edr 1 NAN", "'NAN' is not an EDR value from 1 to 100"},
      {"edr 1 0.5", "'0.5' is not an EDR value from 1 to 100"},
      {"edr 1 4 infinity", "'infinity' is not a number of seconds from 0 to 86400"},
      {"edr 7 4", "no display 7 is connected"},
      {"gamma-fail 1 4294967296", "'4294967296' is not a result code"},
      {"video 1 ready", "display 1 has no fallback video (set useWhiteFallback true, then enable)"},
      {"answer OK", "no alert is open"},
  };
  std::string script = "enable\n";
  for (const auto& c : cases) script += std::string(c.command) + "\n";
  Session s(script);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].command);
    EXPECT_TRUE(s.has("[   0.000] error: line " + std::to_string(i + 2) + ": " + cases[i].error));
  }
  // No rejected command is echoed and none acts: no "> brightness" or "> edr" line appears, the
  // clock stays at tick 0 because every wait was refused, and display 1 keeps brightness 1.0.
  EXPECT_EQ(s.find("> brightness"), s.lines.size());
  EXPECT_EQ(s.find("> edr"), s.lines.size());
  EXPECT_EQ(s.driver.mac().loop().monotonic(), platform::Ticks{0});
  EXPECT_FLOAT_EQ(s.driver.mac().screen(1)->brightnessLevel(), 1.0f);
}

// Running out of input quits in the same way as an explicit quit command, and says so on its first
// line.
TEST(SimulationDriver, TheEndOfTheInputQuitsLikeQuitAndSaysSo) {
  Session s("enable\nwait 3\n");
  // The shutdown takes exactly 15 lines: the end-of-input notice, termination, the stopOrvane
  // post, then lines up to tail[12], the state change, the exit status and the icon.
  const std::vector<std::string> tail(s.lines.end() - 15, s.lines.end());
  EXPECT_EQ(tail.front(), "[   3.000] > end of input: quit");
  EXPECT_EQ(tail[1], "[   3.000] log app terminating");
  EXPECT_EQ(tail[2], "[   3.000] post stopOrvane");
  EXPECT_EQ(tail[12], "[   3.000] state off (orvaneStatusUpdated posted)");
  EXPECT_EQ(tail[13], "[   3.000] the program ended with exit status 0");
  EXPECT_EQ(tail.back(), "[   3.000] status icon orvane-sun.min-50 (template)");
  EXPECT_TRUE(s.has("[   3.000] gamma restored to the colour profiles"));
  EXPECT_TRUE(s.driver.hasQuit());
  // After quitting, both displays are back on their colour-profile tables.
  for (const DisplayId id : {1u, 3u}) {
    const auto screen = s.driver.mac().screen(id);
    EXPECT_EQ(screen->currentTables(), screen->profileTables()) << id;
  }
}

// Display 3's first gamma write, at 2.500 s, fails with code 1000. The code is cleared at 3.0 s,
// and the gate is ready at 3.250 s. edr 1 1.0 takes away the built-in panel's extended range, and
// the brightness key press at 4.0 s opens the alert.
TEST(SimulationDriver, CommandsReachTheFailurePathsOfTheEngine) {
  Session s(
      "gamma-fail 3 1000\nenable\nwait 3\ngamma-fail 3 0\nwait 1\n"
      "edr 1 1.0\nbrightness 1 0.9\nanswer Keep Going\nanswer \"Disable for this Display\"\n"
      "edr 1 auto\nrefuse-restore 3 on\nquit\n");
  EXPECT_TRUE(s.has("[   2.500] gamma written display=3 samples=256 peak=1.650 failed error=1000"));
  EXPECT_TRUE(s.has("[   2.500] log ERROR gamma apply display=3 factor=1.65 samples=256 status=1000"));
  EXPECT_TRUE(s.has("[   3.250] log HDR gate ready display 3 Pro Display XDR current=3.200 headroom=0.650 "
                    "gamma=1.650"));
  // The built-in panel loses its extended range: the next key press finds it.
  EXPECT_TRUE(s.has(
      "[   4.000] alert on display 1: \"Could not enable Orvane on\\nBuilt-in Retina Display\" \"We have "
      "detected an issue and Orvane has not started properly. You might see an overblown or saturated "
      "display. Please contact Support at Orvane for more information.\" [Disable for this Display] "
      "[Continue Anyway] [Show Debug Info] [Send report to developers]"));
  EXPECT_TRUE(s.has("[   4.000] error: line 8: the alert on display 1 has no button \"Keep Going\": "
                    "[Disable for this Display] [Continue Anyway] [Show Debug Info] "
                    "[Send report to developers]"));
  const std::size_t answered = s.find("> answer [Disable for this Display] to the alert on display 1");
  // Choosing "Disable for this Display" rewrites display 1's gamma with peak 1.000, which means no
  // boost.
  EXPECT_LT(answered, s.find("[   4.000] gamma written display=1 samples=256 peak=1.000"));
  // Quitting restores the colour settings, which display 3 now ignores.
  EXPECT_TRUE(s.has("[   4.000] > display 3 refuses the colour restore"));
  EXPECT_LT(s.find("> quit"), s.find("[   4.000] gamma restored to the colour profiles"));
  // Display 3 refused the restore, so it keeps its profile tables scaled by the 1.65 gamma.
  const auto pro = s.driver.mac().screen(3);
  EXPECT_EQ(pro->currentTables(), sim::scaledTables(pro->profileTables(), 1.65f));
}

// The fallback video statuses need useWhiteFallback set before enable. "edr 3 4 2" ramps display 3
// to 4.0 over 2 s, and the gate logs "holding" while the value moves.
TEST(SimulationDriver, EdrRampsAndTheFallbackVideosStatus) {
  Session s("set useWhiteFallback true\nenable\nedr 3 4 2\nvideo 1 ready\nvideo 3 failed\nwait 5\n");
  EXPECT_TRUE(s.has("[   0.000] > edr display 3 4.000 over 2.000 s"));
  EXPECT_TRUE(s.has("[   0.000] log HDR fallback video ready display=1"));
  EXPECT_TRUE(s.has("[   0.000] log ERROR HDR fallback video failed display=3 status=2"));
  // A value on the move keeps the gate holding; steady from 2.0 s, ready two seconds later.
  EXPECT_TRUE(s.has("[   1.750] log HDR gate holding display 3 Pro Display XDR current=3.625 headroom=0.650"));
  EXPECT_TRUE(s.has("[   2.000] log HDR gate holding display 3 Pro Display XDR current=4.000 headroom=0.650"));
  EXPECT_TRUE(s.has(
      "[   4.000] log HDR gate ready display 3 Pro Display XDR current=4.000 headroom=0.650 gamma=1.650"));
}

// ORVANE_SCRIPTS_DIR comes from the build. Each script runs on its own driver, must print no "]
// error: " line, and must end with the application terminated with status 0.
TEST(SimulationDriver, TheDemonstrationScriptsRunWithoutAnErrorToTheProgramsEnd) {
  for (const char* name : {"demo.orvane", "shell.orvane", "onboarding.orvane"}) {
    SCOPED_TRACE(name);
    std::ifstream script(std::string(ORVANE_SCRIPTS_DIR) + "/" + name);
    ASSERT_TRUE(script.good());
    std::ostringstream out;
    driver::SimulationDriver driver(out);
    driver.run(script);
    const auto lines = outputLines(out.str());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("] error: ") != std::string::npos; }),
              0);
    EXPECT_TRUE(driver.mac().application().hasTerminated());
    EXPECT_EQ(driver.mac().application().exitStatus(), 0);
    for (const DisplayId id : {1u, 3u}) {
      // A script may leave a display unplugged; screen(id) then yields nothing and that display is
      // skipped.
      if (const auto screen = driver.mac().screen(id)) {
        EXPECT_EQ(screen->currentTables(), screen->profileTables());
      }
    }
  }
}

// The block bounds the driver's lifetime. Destroying it removes its simulated folder and ends its
// log environment.
TEST(SimulationDriver, TheTechnicalLogStaysInTheSimulatedMacsFolder) {
  std::ostringstream out;
  std::filesystem::path root;
  {
    driver::SimulationDriver driver(out);
    std::istringstream in("enable\n");
    driver.run(in);
    root = driver.mac().files().root();
    const auto log = technicalLogURL();
    // std::mismatch compares path components, so reaching root.end() means the log path lies
    // inside the simulated root.
    EXPECT_EQ(std::mismatch(root.begin(), root.end(), log.begin()).first, root.end()) << log;
    EXPECT_NE(readTechnicalLog().find("orvane enable begin"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_TRUE(technicalLogURL().empty());  // the environment it replaced: none in this test
}

}  // namespace
}  // namespace orvane::testing

namespace orvane::testing {
namespace {

TEST(SimulationDriver, TheStageBeforeTheLaunchAndTheLaunchItself) {
  Session s(
      "user returning\nset launchType \"Launch and Enable\"\nbattery 50 discharging\nlaunch login\n"
      "launch\nwait 2\nopen support\npane about\nopen settings\npane about\nclose settings\n"
      "close settings\nopen settings\nclose support\nlow-power on\nbattery 101\n");
  EXPECT_TRUE(s.has("[   0.000] > launch at login (the Mac booted 30 s ago)"));
  EXPECT_TRUE(s.has("[   0.000] log launch decision: login item: enable"));
  EXPECT_TRUE(s.has("[   0.000] state initialising (orvaneStatusUpdated posted)"));
  EXPECT_TRUE(s.has("[   0.000] error: line 5: the application has launched already"));
  // A returning user sees no onboarding.
  EXPECT_EQ(s.find("\"Onboarding\""), s.lines.size());
  EXPECT_TRUE(s.has("[   2.000] window shown \"Support\" 900x600 on display 1"));
  EXPECT_TRUE(s.has("[   2.000] error: line 8: the settings window was never opened (open settings first)"));
  EXPECT_TRUE(s.has("[   2.000] settings window shows \"About\""));
  EXPECT_TRUE(s.has("[   2.000] window closed \"About\""));
  EXPECT_TRUE(s.has("[   2.000] error: line 12: no settings window is open"));
  // Shown again with the pane last shown.
  EXPECT_LT(s.find("[   2.000] > close the settings window"), s.find("[   2.000] window shown \"About\" 450x300"));
  EXPECT_TRUE(s.has("[   2.000] window closed \"Support\""));
  EXPECT_TRUE(s.has("[   2.000] > Low Power Mode on"));
  // A battery level above 100 is rejected.
  EXPECT_TRUE(s.has("[   2.000] error: line 16: '101' is not a percentage from 0 to 100"));
}

// `set` runs before any launch, but `lock` first triggers a manual launch, as its echo order
// shows.
TEST(SimulationDriver, AnyOtherCommandLaunchesByHandFirst) {
  Session s("set seenOnboarding true\nlock\nquit\n");
  EXPECT_LT(s.find("> set seenOnboarding = true"), s.find("> launch (the Mac booted an hour ago)"));
  EXPECT_LT(s.find("log launch decision: manual launch: enable"), s.find("> lock"));
  EXPECT_TRUE(s.has("[   0.000] the program ended with exit status 0"));
}

}  // namespace
}  // namespace orvane::testing

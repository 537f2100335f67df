#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Orvane/Driver/SimulationDriver.h"

namespace orvane::testing {
namespace {

std::vector<std::string> outputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the script on a fresh driver and keeps what it printed.
struct Session {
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
    return static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; }) -
        lines.begin());
  }

  std::ostringstream out;
  driver::SimulationDriver driver{out};
  std::vector<std::string> lines;
};

TEST(SimulationDriver, PrintsWhatHappensAtItsVirtualTime) {
  Session s("enable\nwait 3\nbrightness 1 0.5\nwait 2\nquit\n");
  EXPECT_TRUE(s.has("[   0.000] state initialising (orvaneStatusUpdated posted)"));
  EXPECT_TRUE(s.has("[   0.000] window shown orvane-hdr-3 on display 3"));
  EXPECT_TRUE(s.has("[   2.500] gamma written display=1 samples=256 peak=1.450"));
  EXPECT_TRUE(
      s.has("[   2.500] log HDR gate ready display 3 Pro Display XDR current=3.200 headroom=0.650 "
            "gamma=1.650"));
  EXPECT_TRUE(s.has("[   3.000] notification regularBrightnessUpdated brightness=0.500"));
  EXPECT_TRUE(s.has("[   0.000] usage event orvane_enable"));
  // Quitting stops the boost and puts the colour profiles back.
  const std::size_t quit = s.find("> quit");
  EXPECT_LT(quit, s.find("[   5.000] gamma restored to the colour profiles"));
  EXPECT_EQ(s.lines.back(), "[   5.000] state off (orvaneStatusUpdated posted)");
  EXPECT_TRUE(s.driver.hasQuit());
}

TEST(SimulationDriver, BadCommandsAreReportedAndTheSessionGoesOn) {
  Session s(
      "# a comment\n\nfrobnicate now\nwait soon\nbrightness 9 0.5\nbrightness 1 1.5\nplug 3\n"
      "enable extra\nset\nwait nan\nbrightness 1 nan\nenable\nquit\nenable\n");
  EXPECT_TRUE(s.has("[   0.000] error: line 3: unknown command 'frobnicate'"));
  EXPECT_TRUE(s.has("[   0.000] error: line 4: usage: wait SECONDS"));
  EXPECT_TRUE(s.has("[   0.000] error: line 5: no display 9 is connected"));
  EXPECT_TRUE(s.has("[   0.000] error: line 6: usage: brightness DISPLAY_ID LEVEL (LEVEL from 0 to 1)"));
  EXPECT_TRUE(s.has("[   0.000] error: line 7: display 3 was not unplugged"));
  EXPECT_TRUE(s.has("[   0.000] error: line 8: usage: enable (takes no arguments)"));
  EXPECT_TRUE(s.has("[   0.000] error: line 9: usage: set KEY VALUE"));
  // Not numbers to a script, though the number reader takes them.
  EXPECT_TRUE(s.has("[   0.000] error: line 10: usage: wait SECONDS"));
  EXPECT_TRUE(s.has("[   0.000] error: line 11: usage: brightness DISPLAY_ID LEVEL (LEVEL from 0 to 1)"));
  // The good commands after them still ran; nothing after quit did.
  EXPECT_LT(s.find("> enable"), s.find("> quit"));
  EXPECT_EQ(std::count(s.lines.begin(), s.lines.end(), "[   0.000] > enable"), 1);
}

TEST(SimulationDriver, UnplugAndPlugMoveTheBoostAndPreferencesTakeTypedValues) {
  Session s(
      "set autoTurnOffAfterMinutes 1\nset autoTurnOffEnabled true\nset useDisplayTypes \"All Displays\"\n"
      "enable\nwait 3\nunplug 3\nwait 4\nplug 3\nwait 4\n");
  auto& prefs = s.driver.mac().preferences().standard();
  EXPECT_EQ(prefs.exactBool("autoTurnOffEnabled"), true);
  EXPECT_EQ(prefs.integer("autoTurnOffAfterMinutes"), 1);
  EXPECT_EQ(prefs.exactString("useDisplayTypes"), "All Displays");
  EXPECT_TRUE(s.has("[   3.000] screen parameters changed"));
  EXPECT_TRUE(s.has("[   3.300] log displays settled, starting Orvane again"));
  EXPECT_TRUE(s.has("[   7.000] > plug display 3 \"Pro Display XDR\""));
  EXPECT_EQ(s.driver.engine().orvaneState(), OrvaneState::on);
  EXPECT_EQ(s.driver.engine().readyHDRDisplayIDs(), (std::set<platform::DisplayId>{1, 3}));
}

TEST(SimulationDriver, TheTechnicalLogStaysInTheSimulatedMacsFolder) {
  std::ostringstream out;
  std::filesystem::path root;
  {
    driver::SimulationDriver driver(out);
    std::istringstream in("enable\n");
    driver.run(in);
    root = driver.mac().files().root();
    const auto log = technicalLogURL();
    EXPECT_EQ(std::mismatch(root.begin(), root.end(), log.begin()).first, root.end()) << log;
    EXPECT_NE(readTechnicalLog().find("orvane enable begin"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_TRUE(technicalLogURL().empty());  // the environment it replaced: none in this test
}

}  // namespace
}  // namespace orvane::testing

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Orvane/Driver/SimulationDriver.h"
#include "Orvane/Engine/OrvaneMain.h"

namespace orvane::testing {
namespace {

// Runs the script on a fresh driver; keeps what it printed, each line with its virtual time.
struct ScreenSession {
  explicit ScreenSession(const std::string& script) {
    std::istringstream in(script);
    driver.run(in);
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
  }
  // The lines appear in this order (others may lie between).
  bool inOrder(const std::vector<std::string>& wanted) const {
    auto at = lines.begin();
    for (const auto& line : wanted) {
      at = std::find(at, lines.end(), line);
      if (at == lines.end()) {
        ADD_FAILURE() << "missing in order: " << line;
        return false;
      }
      ++at;
    }
    return true;
  }
  std::size_t count(const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  std::ostringstream out;
  driver::SimulationDriver driver{out};
  std::vector<std::string> lines;
};

constexpr const char* kLiftOff = "onboarding screen shows the small title \"Orvane\" | the lift-off page: ";
constexpr const char* kPrompt =
    "[Go Bright!] \"Raise your brightness to the max to start\" | the keyboard picture";

// A fresh install shows the real onboarding, and a script goes through it: "Get Started", full
// brightness, the countdown with the boost, "Close Window"; the next launch opens neither window.
TEST(DriverScreens, AFreshInstallGoesThroughTheOnboarding) {
  ScreenSession s(
      "user fresh\nlaunch manual\nbrightness 1 0.6\nbrightness 3 0.6\nwait 2\n"
      "button Get Started\nwait 3\n"
      "syskey brightness-up\nwait 0.5\nbrightness 1 1.0\nwait 7\n"
      "button Close Window\nwait 1\nquit\n");
  EXPECT_TRUE(s.inOrder({
      "[   1.500] window shown \"Onboarding\" 800x600 on display 1",
      "[   1.500] onboarding screen shows the intro page: \"Orvane\" \"Double your Brightness\\nSystem-Wide\" "
      "[Get Started]",
      "[   2.000] > button \"Get Started\" of the onboarding window",
      "[   2.300] onboarding screen shows the small title \"Orvane\"",
      std::string("[   3.300] ") + kLiftOff + "(empty)",
      std::string("[   3.800] ") + kLiftOff + kPrompt + " (sliding in)",
      std::string("[   4.300] ") + kLiftOff + kPrompt,
      std::string("[   5.000] ") + kLiftOff + kPrompt + ", brightness-up key lit",
      std::string("[   5.100] ") + kLiftOff + kPrompt,
      // Full brightness starts the lift-off by itself; the engine is asked for the onboarding's enable.
      std::string("[   5.500] ") + kLiftOff + "(empty)",
      "[   6.000] log orvane enable begin onboarding generation 1",
      std::string("[   6.500] ") + kLiftOff + "\"3\"",
      std::string("[   7.500] ") + kLiftOff + "\"2\"",
      std::string("[   8.500] ") + kLiftOff + "\"1\"",
      std::string("[   9.500] ") + kLiftOff + "\"Your new max brightness\"",
      std::string("[  11.500] ") + kLiftOff + "\"Your new max brightness\" [Close Window]",
      "[  12.500] window closed \"Onboarding\"",
      "[  12.500] onboarding screen ended",
  }));
  EXPECT_EQ(s.count("] error: "), 0u);
  auto& standard = s.driver.mac().preferences().standard();
  EXPECT_EQ(standard.exactBool("seenOnboarding"), true);
  EXPECT_EQ(standard.exactBool("seenV2Onboarding"), true);
  EXPECT_EQ(standard.exactBool("inOnboarding"), true);
}

// The user closes the window while it asks for full brightness and later turns the boost off:
// raising the brightness to full then switches nothing on behind their back.
TEST(DriverScreens, AClosedOnboardingNeverSwitchesTheBoostOn) {
  ScreenSession s(
      "user fresh\nlaunch manual\nbrightness 1 0.6\nbrightness 3 0.6\nwait 2\nbutton Get Started\nwait 3\n"
      "close onboarding\nwait 1\ndisable\nwait 1\nbrightness 1 1.0\nwait 5\n"
      "button Go Bright!\n");
  EXPECT_TRUE(s.inOrder({"[   5.000] > close the onboarding window", "[   5.000] window closed \"Onboarding\"",
                         "[   5.000] onboarding screen ended", "[   7.000] > brightness display 1 1.000",
                         "[  12.000] error: line 14: no button \"Go Bright!\" is shown in an open onboarding or "
                         "what's-new window"}));
  EXPECT_EQ(s.count("orvane enable begin onboarding"), 0u);
  EXPECT_FALSE(s.driver.engine().wantsOrvaneEnabled());
}

// A user who saw the first onboarding gets the what's-new window after 1.0 s; "Continue" ends it.
TEST(DriverScreens, TheWhatsNewWindowAndItsContinue) {
  ScreenSession s("set seenOnboarding true\nlaunch manual\nwait 2\nbutton Get Started\nbutton Continue\nwait 1\n");
  EXPECT_TRUE(s.inOrder({
      "[   1.000] window shown \"Onboarding\" 800x600 on display 1",
      "[   1.000] what's-new screen shows \"Orvane 2.0\" \"CLARITY MODE UPDATE\" \"🔆 Even more seamless\" \"🔋 99% "
      "Less CPU Usage\" \"🎥 Better video support\" \"🌙 Eclipse Mode\" [Continue]",
      "[   2.000] error: line 4: no button \"Get Started\" is shown in an open onboarding or what's-new window",
      "[   2.000] > button \"Continue\" of the what's-new window",
      "[   2.000] window closed \"Onboarding\"",
      "[   2.000] what's-new screen ended",
  }));
  EXPECT_EQ(s.driver.mac().preferences().standard().exactBool("seenV2Onboarding"), true);
}

}  // namespace
}  // namespace orvane::testing

/*
 * Drives a simulation driver with text scripts and checks what it prints. The scripts cover status
 * and dock menu picks, sliders, key presses, mailbox messages, pointer moves and the ring light.
 * ShellSession runs one whole script at construction and splits the output into lines with their
 * time stamps removed. The tests then look for expected lines in order, allowing other lines
 * between them. Errors name the script line, counted from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Orvane/Driver/SimulationDriver.h"
#include "Orvane/Shell/AppDelegate.h"

namespace orvane::testing {
namespace {

// Runs the script on a fresh driver; keeps what it printed without the virtual times.
struct ShellSession {
  // The whole script runs here, so each test's assertions see finished output.
  explicit ShellSession(const std::string& script) {
    std::istringstream in(script);
    driver.run(in);
    std::istringstream printed(out.str());
    // Each printed line begins with an 11-character time stamp such as "[   2.000] " (bracket,
    // three spaces, five characters, bracket, space), which is cut off. Lines of 11 characters or
    // fewer are kept whole.
    for (std::string line; std::getline(printed, line);) lines.push_back(line.size() > 11 ? line.substr(11) : line);
  }
  std::size_t find(const std::string& line, std::size_t from = 0) const {
    // from is clamped to the line count so that a search past the end yields lines.size(), the
    // not-found value, instead of an iterator beyond end.
    const auto it = std::find(lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end(), line);
    return static_cast<std::size_t>(it - lines.begin());
  }
  bool has(const std::string& line) const { return find(line) < lines.size(); }
  // The lines appear in this order (others may lie between).
  bool inOrder(const std::vector<std::string>& wanted) const {
    std::size_t at = 0;
    for (const auto& line : wanted) {
      // Each search starts just after the previous match, so a line wanted twice must be printed
      // twice.
      at = find(line, at);
      if (at == lines.size()) return false;
      ++at;
    }
    return true;
  }

  std::ostringstream out;
  driver::SimulationDriver driver{out};
  std::vector<std::string> lines;
};

TEST(DriverShellCommands, ClickPrintPickAndRightClick) {
  ShellSession s(
      "click left\n"
      "menu\n"
      "wait 2\n"
      "pick Ring Light > Enable Ring Light\n"
      "click right\n"
      "quit\n");
  // The pick opens windows on displays 1 and 3, and the enable log line follows the right click.
  EXPECT_TRUE(s.inOrder({"system log 🔆 Creating Menu Bar Item", "status icon orvane-sun.min-50 (template)",
                         "> click left", "status menu opened", "status menu:", "  | (No compatible displays)",
                         "  |   Enable Ring Light", "  | Quit Orvane  [⌘Q]", "> pick Ring Light > Enable Ring Light",
                         "status menu closed", "window shown #1 on display 1", "window shown #2 on display 3",
                         "> click right", "log orvane enable begin normal generation 0"}));
  // Time passes with the menu open.
  EXPECT_NE(s.out.str().find("[   2.000] > pick Ring Light > Enable Ring Light\n"), std::string::npos);
}

TEST(DriverShellCommands, MenuFollowsTheEngineWhileOpenAndSlidersMove) {
  ShellSession s(
      "set numberOfScreensAvailable 2\n"
      "click left\n"
      "toggle\n"
      "slider Ring Light > Thickness 120\n"
      "menu\n"
      "close\n"
      "menu\n");
  EXPECT_TRUE(s.inOrder({"status menu opened", "post clickedToggleInMenuBar", "status menu updated while open",
                         "> slider Ring Light > Thickness 120.000", "  | Disable Orvane  [⌃⌥⌘V]",
                         "  |   Thickness [slider 20...150 = 120]", "> close the menu", "status menu closed",
                         "error: line 7: no menu is open (click left first)"}));
}

TEST(DriverShellCommands, KeysMailboxPointerAndDock) {
  ShellSession s(
      "press brightness-down\n"
      "wait 0.35\n"
      "release brightness-down\n"
      "wait 1\n"
      "syskey brightness-up\n"
      "syskey volume-up\n"
      "release toggleOrvane\n"
      "mailbox \"disable\"\n"
      "wait 1\n"
      "mailbox \"x\\ny\"\n"
      "wait 1\n"
      "dock\n"
      "dock pick Open Orvane Preferences\n"
      "pick Support\n"
      "press nothing\n"
      "pick Support\n");
  // Counts the brightness steps sent while the key was held for 0.35 s and then released.
  const auto steps = std::count(s.lines.begin(), s.lines.end(), "post systemBrightnessChanged direction=-1");
  EXPECT_EQ(steps, 4);
  EXPECT_TRUE(s.inOrder({"> system key brightness-up", "post systemBrightnessChanged direction=1",
                         "> system key volume-up", "> release toggleOrvane (⌃⌥⌘V)",
                         "log orvane enable begin normal generation 0", "log shortcut disable", "log shortcut x\\ny",
                         "dock menu:", "  | Enable Orvane  [⌃⌥⌘V]", "  | Open Orvane Preferences",
                         "> dock pick Open Orvane Preferences", "status menu opened", "> pick Support",
                         "status menu closed", "action showSupport (its window or service comes later)",
                         "error: line 15: usage: press brightness-up|brightness-down|toggleOrvane|toggleEclipse",
                         "error: line 16: no menu is open (click left first)"}));
  // Only the support action was queued for later; here it is recorded, not shown.
  EXPECT_EQ(s.driver.delegate().laterActionsRun(), (std::vector<std::string>{"showSupport"}));
}

TEST(DriverShellCommands, RingLightFadesWithThePointer) {
  ShellSession s(
      "click left\n"
      "pick Ring Light > Enable Ring Light\n"
      "pointer 2000 1690\n"
      "wait 0.2\n"
      "pointer 2000 800\n"
      "wait 0.2\n");
  // At y 1690 the pointer lies near the top of display 3, so only that ring fades. Moving to y 800
  // brings it back.
  EXPECT_TRUE(s.inOrder({"> pointer 2000.0 1690.0", "ring light on display 3 fades out", "> pointer 2000.0 800.0",
                         "ring light on display 3 fades in"}));
  EXPECT_FALSE(s.has("ring light on display 1 fades out"));
}

}  // namespace
}  // namespace orvane::testing

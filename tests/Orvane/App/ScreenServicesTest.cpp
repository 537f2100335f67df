/*
 * Tests how the settings panes reach shell services on a simulated Mac. LaunchAtLoginSwitch
 * forwards to LaunchAtLoginManager, and AutomationsPane asks a battery probe whether the battery
 * rule applies. ShortcutsPane records chords through ShellShortcutRegistry onto a
 * ShortcutRegistrar. The shortcut tests drive the pane through invoke with an action name and its
 * arguments, then read the recorder text or the recorders property. After each step they also
 * check the stored preference and the system-wide registration.
 */
#include "Orvane/App/ScreenServices.h"

#include <gtest/gtest.h>

#include "Orvane/Screens/ShortcutsPane.h"
#include "Platform/Sim/SimMac.h"

namespace orvane {
namespace {

TEST(ScreenServicesTest, TheGeneralPaneSwitchesTheShellsLoginItem) {
  sim::SimMac mac;
  LaunchAtLoginManager manager(mac.loginItems(), mac.preferences().standard(), mac.bundle());
  LaunchAtLoginSwitch loginItem(manager);
  loginItem.setEnabled(true);
  EXPECT_TRUE(manager.isEnabled());
  loginItem.setEnabled(false);
  EXPECT_FALSE(manager.isEnabled());
}

TEST(ScreenServicesTest, TheAutomationsPaneOffersTheBatteryRuleFromItsOwnMonitor) {
  sim::SimMac mac;
  // A fresh pane for each check, so each reading starts from the power state set just before it.
  const auto pane = [&mac] {
    return std::make_unique<AutomationsPane>(mac.preferences().standard(),
                                             batteryProbeFactory(mac.platform()));
  };
  mac.power().setCharge(50, false, false, false);
  EXPECT_TRUE(pane()->batteryRuleAvailable());
  // Without the smart-battery entry the state reads unknown.
  mac.power().setHasSmartBattery(false);
  EXPECT_FALSE(pane()->batteryRuleAvailable());
  mac.power().makeDesktop();
  EXPECT_FALSE(pane()->batteryRuleAvailable());
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(ScreenServicesTest, TheShortcutsPaneRecordsOnTheShellsRegistrar) {
  sim::SimMac mac;
  platform::Preferences& defaults = mac.preferences().standard();
  ShortcutRegistrar registrar(mac.input(), defaults, ShortcutRegistrar::applicationShortcuts());
  int toggles = 0;
  registrar.onKeyUp(shortcut_names::toggleOrvane, [&toggles] { ++toggles; });
  ShellShortcutRegistry registry(registrar);
  ShortcutsPane pane(registry, 450);
  const auto text = [&pane](std::string_view name) { return pane.recorder(name)->text(); };
  // Presses and releases a chord and lets the simulated loop run after each, so the registrar sees
  // the key-down and the key-up in turn.
  const auto type = [&mac](std::uint32_t key, std::uint32_t modifiers) {
    mac.input().pressKey(key, modifiers);
    mac.runReady();
    mac.input().releaseKey(key, modifiers);
    mac.runReady();
  };

  // Nothing stored: the defaults.
  EXPECT_EQ(text("toggleOrvane"), "⌃⌥⌘V");
  EXPECT_EQ(text("toggleEclipse"), "⌃⌥⌘D");

  // Recording lets go of the system-wide keys, so the chord reaches the recorder.
  pane.startRecording("toggleOrvane");
  EXPECT_FALSE(mac.input().isRegistered(kKeyCodeV, kControlOptionCommand));
  EXPECT_FALSE(mac.input().isRegistered(kKeyCodeD, kControlOptionCommand));
  type(kKeyCodeV, kControlOptionCommand);
  // While recording, the chord goes to the recorder and not to the key-up handler, so the count
  // stays at zero.
  EXPECT_EQ(toggles, 0);
  const std::uint32_t commandShift = platform::kHotKeyCommand | platform::kHotKeyShift;
  // keyDown takes the shortcut name, the key code and the modifier mask; key code 35 with command
  // and shift shows as ⇧⌘P.
  ASSERT_TRUE(
      pane.invoke("keyDown", {std::string("toggleOrvane"), std::int64_t{35}, std::int64_t{commandShift}}));
  // The chord is stored as the shortcut's JSON under Chordkeys_ followed by the shortcut name.
  EXPECT_EQ(defaults.exactString("Chordkeys_toggleOrvane"), (Shortcut{35, commandShift}.json()));
  EXPECT_EQ(text("toggleOrvane"), "⇧⌘P");
  // Taking a chord ends the recording, so the other shortcut's system-wide key is registered
  // again.
  EXPECT_TRUE(mac.input().isRegistered(kKeyCodeD, kControlOptionCommand));
  // The key-up handler follows at once, without a restart.
  type(35, commandShift);
  EXPECT_EQ(toggles, 1);

  // Clearing stores false and the menu's key equivalent goes.
  pane.invoke("clear", {std::string("toggleEclipse")});
  // A cleared shortcut is stored as false rather than removed, so it stays off instead of falling
  // back to its default.
  EXPECT_EQ(defaults.exactBool("Chordkeys_toggleEclipse"), false);
  EXPECT_EQ(registrar.keyEquivalent(shortcut_names::toggleEclipse), std::nullopt);
  EXPECT_EQ(text("toggleEclipse"), "");

  // Removing the stored value brings the default back.
  defaults.remove("Chordkeys_toggleEclipse");
  // reload makes the registrar read the removed key again, after which the default chord is both
  // shown and registered.
  registrar.reload();
  EXPECT_EQ(text("toggleEclipse"), "⌃⌥⌘D");
  EXPECT_TRUE(mac.input().isRegistered(kKeyCodeD, kControlOptionCommand));
}

// Recording the other shortcut's chord: the recorder keeps recording and says why, nothing is
// stored, and one release of the chord still runs one action.
TEST(ScreenServicesTest, TheShortcutsPaneRefusesTheOtherShortcutsChord) {
  sim::SimMac mac;
  platform::Preferences& defaults = mac.preferences().standard();
  ShortcutRegistrar registrar(mac.input(), defaults, ShortcutRegistrar::applicationShortcuts());
  int toggles = 0, eclipses = 0;
  registrar.onKeyUp(shortcut_names::toggleOrvane, [&toggles] { ++toggles; });
  registrar.onKeyUp(shortcut_names::toggleEclipse, [&eclipses] { ++eclipses; });
  ShellShortcutRegistry registry(registrar);
  ShortcutsPane pane(registry, 450);
  // Row 0 of the recorders property is toggleOrvane and row 1 is toggleEclipse, as the notes below
  // show.
  const auto row = [&pane](std::size_t index) {
    return std::get<ViewRecords>(pane.property("recorders"))[index];
  };

  pane.startRecording("toggleEclipse");
  ASSERT_TRUE(pane.invoke("keyDown", {std::string("toggleEclipse"), std::int64_t{kKeyCodeV},
                                      std::int64_t{kControlOptionCommand}}));
  EXPECT_TRUE(pane.recorder("toggleEclipse")->isRecording());
  EXPECT_EQ(row(1).at("note"), ViewScalar(std::string("⌃⌥⌘V is already used by Toggle Orvane.")));
  EXPECT_EQ(row(0).at("note"), ViewScalar(std::string()));
  // object returns no value, so the refused chord left nothing stored, not even false.
  EXPECT_FALSE(defaults.object("Chordkeys_toggleEclipse").has_value());

  // Another chord is taken and the note goes.
  const std::uint32_t commandShift = platform::kHotKeyCommand | platform::kHotKeyShift;
  // Key code 14 with command and shift shows as ⇧⌘E; no other shortcut uses it, so it is taken and
  // the recording stops.
  pane.invoke("keyDown", {std::string("toggleEclipse"), std::int64_t{14}, std::int64_t{commandShift}});
  EXPECT_FALSE(pane.recorder("toggleEclipse")->isRecording());
  EXPECT_EQ(row(1).at("note"), ViewScalar(std::string()));
  EXPECT_EQ(registrar.shortcut(shortcut_names::toggleEclipse), (Shortcut{14, commandShift}));

  // Refused, then cancelled: the note goes with the recording.
  pane.startRecording("toggleOrvane");
  pane.invoke("keyDown", {std::string("toggleOrvane"), std::int64_t{14}, std::int64_t{commandShift}});
  EXPECT_EQ(row(0).at("note"), ViewScalar(std::string("⇧⌘E is already used by Toggle Eclipse.")));
  // Escape with no modifiers cancels, and toggleOrvane keeps its default chord.
  pane.invoke("keyDown", {std::string("toggleOrvane"), std::int64_t{ShortcutRecorder::kEscape}, std::int64_t{0}});
  EXPECT_EQ(row(0).at("note"), ViewScalar(std::string()));
  EXPECT_EQ(registrar.shortcut(shortcut_names::toggleOrvane), kDefaultToggleOrvane);

  // Each chord fires its own shortcut once.
  for (const auto& [key, modifiers] : {std::pair{kKeyCodeV, kControlOptionCommand}, std::pair{14u, commandShift}}) {
    mac.input().pressKey(key, modifiers);
    mac.runReady();
    mac.input().releaseKey(key, modifiers);
    mac.runReady();
  }
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(eclipses, 1);
}

}  // namespace
}  // namespace orvane

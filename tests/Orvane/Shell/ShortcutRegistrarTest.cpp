/*
 * Tests Shortcut's stored JSON form and its key-equivalent text, then the registrar running inside
 * the shell fixture after launch(). The fixture counts the menu-bar toggle and eclipse
 * notifications, which the registered hot keys post. type() presses and releases a chord, running
 * queued work after each half. The cases cover the default chords, storing, clearing and resetting
 * a shortcut under a Chordkeys_ key in the standard preferences, and reading stored values at
 * start and on reload. They also cover the open menu following changes, refused hot keys, clashes
 * over one chord, and hot keys being released while recording.
 */
#include <gtest/gtest.h>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "ShellFixture.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;
// Hot-key modifier bits for command plus shift; its stored form is 768 in the JSON checked below.
constexpr std::uint32_t kCommandShift = platform::kHotKeyCommand | platform::kHotKeyShift;

TEST(Shortcut, StoredFormRoundTripAndValidity) {
  const Shortcut custom{35, kCommandShift};  // command+shift+P
  // The written form is compared as exact text, so field order and spacing matter when writing.
  EXPECT_EQ(custom.json(), R"({"carbonKeyCode":35,"carbonModifiers":768})");
  EXPECT_EQ(Shortcut::fromJson(custom.json()), custom);
  EXPECT_EQ(Shortcut::fromJson(kDefaultToggleOrvane.json()), kDefaultToggleOrvane);
  // Reading is looser than writing: any field order, whitespace and unknown members are accepted.
  EXPECT_EQ(Shortcut::fromJson(R"({"carbonModifiers":6400, "carbonKeyCode":2, "extra":[1]})"),
            kDefaultToggleEclipse);

  // Rejected inputs: empty, broken or non-object JSON, a missing field, a string or fractional key
  // code, key codes 128 and -1, a modifier value of 1024, a modifier of 2^32, which is one past 32
  // bits, and null.
  for (const char* bad : {"", "{", "[9, 6400]", R"({"carbonKeyCode":9})", R"({"carbonKeyCode":"9","carbonModifiers":0})",
                          R"({"carbonKeyCode":9.5,"carbonModifiers":0})", R"({"carbonKeyCode":128,"carbonModifiers":0})",
                          R"({"carbonKeyCode":-1,"carbonModifiers":0})", R"({"carbonKeyCode":9,"carbonModifiers":1024})",
                          R"({"carbonKeyCode":9,"carbonModifiers":4294967296})", "null"}) {
    EXPECT_EQ(Shortcut::fromJson(bad), std::nullopt) << bad;
  }
  // 127 is accepted while 128 is not, so valid key codes end at 127 inclusive.
  EXPECT_EQ(Shortcut::fromJson(R"({"carbonKeyCode":127,"carbonModifiers":0})"), (Shortcut{127, 0}));

  EXPECT_EQ(kDefaultToggleOrvane.keyEquivalent(),
            (platform::KeyEquivalent{"v", platform::kModifierControl | platform::kModifierOption |
                                              platform::kModifierCommand}));
  // Hot-key modifier bits and menu modifier flags are different encodings, converted here.
  EXPECT_EQ(menuModifierFlags(kControlOptionCommand), 0x1C0000u);
  // Key code 96 with shift reads as ⇧F5, so function keys are shown by name.
  EXPECT_EQ(platform::describeKeyEquivalent(Shortcut{96, platform::kHotKeyShift}.keyEquivalent()), "⇧F5");
  // A key named by another layout's character shows it in upper case, as on the key cap.
  EXPECT_EQ(platform::describeKeyEquivalent({"ä", platform::kModifierCommand}), "⌘Ä");
  EXPECT_EQ(platform::describeKeyEquivalent({"Space", platform::kModifierCommand}), "⌘Space");
}

class ShortcutRegistrarTest : public ShellTest {
 protected:
  // launch() makes the status item and registers the default hot keys before any test body runs.
  ShortcutRegistrarTest() {
    launch();
    toggleObservation = mac->center().addObserver(names::clickedToggleInMenuBar,
                                                  [this](const platform::Notification&) { ++toggles; });
    eclipseObservation = mac->center().addObserver(names::clickedEclipseInMenuBar,
                                                   [this](const platform::Notification&) { ++eclipses; });
  }

  // The registrar belongs to the delegate, which the fixture keeps until its destructor.
  ShortcutRegistrar& registrar() { return delegate->shortcutRegistrar(); }
  platform::Preferences& defaults() { return mac->preferences().standard(); }

  // Presses and releases a key combination.
  void type(std::uint32_t keyCode, std::uint32_t modifiers) {
    // runReady after each half lets the press and the release each be handled before the next
    // step.
    mac->input().pressKey(keyCode, modifiers);
    mac->runReady();
    mac->input().releaseKey(keyCode, modifiers);
    mac->runReady();
  }

  // Number of each menu-bar notification posted. A hot key acts only by posting one of these.
  int toggles = 0;
  int eclipses = 0;
  platform::Observation toggleObservation;
  platform::Observation eclipseObservation;
};

TEST_F(ShortcutRegistrarTest, DefaultsFireOnKeyUp) {
  // Both default chords are live with the input system straight after launch.
  EXPECT_TRUE(mac->input().isRegistered(kKeyCodeV, kControlOptionCommand));
  EXPECT_TRUE(mac->input().isRegistered(kKeyCodeD, kControlOptionCommand));
  mac->input().pressKey(kKeyCodeV, kControlOptionCommand);
  mac->runReady();
  EXPECT_EQ(toggles, 0);  // not on the press
  mac->input().releaseKey(kKeyCodeV, kControlOptionCommand);
  mac->runReady();
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  type(kKeyCodeD, kControlOptionCommand);
  EXPECT_EQ(eclipses, 1);
  // Another combination of the same key is nobody's.
  type(kKeyCodeV, platform::kHotKeyCommand);
  EXPECT_EQ(toggles, 1);
}

TEST_F(ShortcutRegistrarTest, NewShortcutFiresWithoutARestartAndIsStored) {
  const Shortcut custom{35, kCommandShift};
  registrar().setShortcut(shortcut_names::toggleOrvane, custom);
  // The new chord is stored as its JSON text, and the old chord is unregistered at once.
  EXPECT_EQ(defaults().exactString("Chordkeys_toggleOrvane"), custom.json());
  EXPECT_FALSE(mac->input().isRegistered(kKeyCodeV, kControlOptionCommand));
  type(kKeyCodeV, kControlOptionCommand);
  EXPECT_EQ(toggles, 0);
  type(35, kCommandShift);
  EXPECT_EQ(toggles, 1);
}

TEST_F(ShortcutRegistrarTest, FalseClearsADefaultAndRemovingTheKeyRestoresIt) {
  // Clearing stores false rather than removing the key, so the cleared state is kept and the
  // default does not come back on the next read.
  registrar().setShortcut(shortcut_names::toggleEclipse, std::nullopt);
  EXPECT_EQ(defaults().exactBool("Chordkeys_toggleEclipse"), false);
  EXPECT_EQ(registrar().shortcut(shortcut_names::toggleEclipse), std::nullopt);
  EXPECT_FALSE(registrar().isRegistered(shortcut_names::toggleEclipse));
  type(kKeyCodeD, kControlOptionCommand);
  EXPECT_EQ(eclipses, 0);

  // reset removes the stored key altogether, and with it the default chord is registered again.
  registrar().reset(shortcut_names::toggleEclipse);
  EXPECT_FALSE(defaults().object("Chordkeys_toggleEclipse").has_value());
  type(kKeyCodeD, kControlOptionCommand);
  EXPECT_EQ(eclipses, 1);
}

TEST_F(ShortcutRegistrarTest, StoredValuesReadAtStartAndOnReload) {
  // Each stored value is set or removed, then reloaded. Absent falls back to the default, false
  // means cleared and valid JSON wins. Anything else also falls back to the default: bad JSON, key
  // code 200, a modifier value that is not accepted, true, or an integer.
  struct Case {
    std::optional<platform::PrefValue> stored;
    std::optional<Shortcut> expected;
  };
  const Case cases[] = {
      {std::nullopt, kDefaultToggleOrvane},
      {platform::PrefValue{false}, std::nullopt},
      {platform::PrefValue{std::string(Shortcut{12, platform::kHotKeyCommand}.json())}, Shortcut{12, platform::kHotKeyCommand}},
      {platform::PrefValue{std::string("{not json")}, kDefaultToggleOrvane},
      {platform::PrefValue{std::string(R"({"carbonKeyCode":200,"carbonModifiers":256})")}, kDefaultToggleOrvane},
      {platform::PrefValue{std::string(R"({"carbonKeyCode":9,"carbonModifiers":65536})")}, kDefaultToggleOrvane},
      {platform::PrefValue{true}, kDefaultToggleOrvane},
      {platform::PrefValue{std::int64_t{9}}, kDefaultToggleOrvane},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      defaults().set("Chordkeys_toggleOrvane", *c.stored);
    } else {
      defaults().remove("Chordkeys_toggleOrvane");
    }
    registrar().reload();
    EXPECT_EQ(registrar().shortcut(shortcut_names::toggleOrvane), c.expected);
    // Registered exactly when a shortcut exists, since no hot key is refused in this test.
    EXPECT_EQ(registrar().isRegistered(shortcut_names::toggleOrvane), c.expected.has_value());
    if (c.expected) {
      EXPECT_TRUE(mac->input().isRegistered(c.expected->carbonKeyCode, c.expected->carbonModifiers));
    }

    // A registrar made now reads the same.
    ShortcutRegistrar fresh(mac->input(), defaults(), ShortcutRegistrar::applicationShortcuts());
    // A second registrar on the same input and store must agree, showing that the result comes
    // from the store and not from state held by the first registrar.
    EXPECT_EQ(fresh.shortcut(shortcut_names::toggleOrvane), c.expected);
  }
}

TEST_F(ShortcutRegistrarTest, OpenMenuFollowsAShortcutChange) {
  defaults().set("numberOfScreensAvailable", 2);
  std::string during;
  openMenu([&](sim::SimMenuSession& session) {
    registrar().setShortcut(shortcut_names::toggleOrvane, Shortcut{35, kCommandShift});
    registrar().setShortcut(shortcut_names::toggleEclipse, std::nullopt);
    // The menu text is read inside the session, so it must already show the changes made while the
    // menu is open.
    during = session.text();
  });
  // An active shortcut follows its title in brackets; a cleared one leaves the bare title.
  EXPECT_NE(during.find("Enable Orvane  [⇧⌘P]\n"), std::string::npos) << during;
  EXPECT_NE(during.find("Enable Eclipse\n"), std::string::npos) << during;
  // The next opening shows the same.
  const std::string next = openMenu();
  EXPECT_NE(next.find("Enable Orvane  [⇧⌘P]\n"), std::string::npos);
  EXPECT_NE(next.find("Enable Eclipse\n"), std::string::npos);
}

TEST_F(ShortcutRegistrarTest, RefusedHotKeyIsSilent) {
  // The simulated input refuses this chord. Registration fails, but the shortcut is still stored
  // and reported.
  mac->input().refuseHotKey(35, kCommandShift);
  registrar().setShortcut(shortcut_names::toggleOrvane, Shortcut{35, kCommandShift});
  EXPECT_FALSE(registrar().isRegistered(shortcut_names::toggleOrvane));
  EXPECT_EQ(registrar().shortcut(shortcut_names::toggleOrvane), (Shortcut{35, kCommandShift}));
  type(35, kCommandShift);
  EXPECT_EQ(toggles, 0);
}

// One chord is never registered twice: a clash stored by hand leaves the later shortcut out
// (logged once), one the registrar is asked for is refused, and a chord that passes from one
// shortcut to the other is let go before it is taken.
TEST_F(ShortcutRegistrarTest, OneChordBelongsToOneShortcut) {
  // Counts identical registrations of one chord; a count above 1 would mean two shortcuts hold it.
  const auto registrationsOf = [&](std::uint32_t key, std::uint32_t modifiers) {
    int count = 0;
    for (const auto& r : mac->input().registrations()) count += r.keyCode == key && r.modifiers == modifiers;
    return count;
  };
  const auto clashLines = [&] {
    int count = 0;
    for (const auto& line : logLines()) count += line.find("shortcut toggleEclipse not registered") != std::string::npos;
    return count;
  };
  // Eclipse is given Orvane's default chord by hand. Reloading twice checks that the clash is
  // logged once, not once per reload.
  defaults().set("Chordkeys_toggleEclipse", kDefaultToggleOrvane.json());
  registrar().reload();
  registrar().reload();
  EXPECT_EQ(registrationsOf(kKeyCodeV, kControlOptionCommand), 1);
  EXPECT_EQ(registrar().shortcut(shortcut_names::toggleOrvane), kDefaultToggleOrvane);
  EXPECT_EQ(registrar().shortcut(shortcut_names::toggleEclipse), std::nullopt);
  EXPECT_FALSE(registrar().isRegistered(shortcut_names::toggleEclipse));
  // A shortcut left out has no key equivalent, so the menu shows no chord for it.
  EXPECT_EQ(registrar().keyEquivalent(shortcut_names::toggleEclipse), std::nullopt);
  EXPECT_EQ(clashLines(), 1);
  const std::vector<std::string> lines = logLines();
  EXPECT_NE(lines.back().find("shortcut toggleEclipse not registered: its keys are those of toggleOrvane"),
            std::string::npos) << lines.back();
  // One release, one action.
  type(kKeyCodeV, kControlOptionCommand);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(eclipses, 0);
  // A registrar made on that store reads it the same way (and says so once itself).
  {
    // A new registrar finds the same clash and logs it itself, taking the count to 2.
    ShortcutRegistrar fresh(mac->input(), defaults(), ShortcutRegistrar::applicationShortcuts());
    EXPECT_EQ(fresh.shortcut(shortcut_names::toggleEclipse), std::nullopt);
    EXPECT_FALSE(fresh.isRegistered(shortcut_names::toggleEclipse));
    EXPECT_EQ(clashLines(), 2);
  }

  // Asked to take the other shortcut's chord, the registrar refuses and stores nothing.
  defaults().remove("Chordkeys_toggleEclipse");
  registrar().reload();
  // setShortcut returns false and writes nothing when another shortcut holds the chord. holder()
  // names the shortcut holding a chord, or none.
  EXPECT_FALSE(registrar().setShortcut(shortcut_names::toggleEclipse, kDefaultToggleOrvane));
  EXPECT_FALSE(defaults().object("Chordkeys_toggleEclipse").has_value());
  EXPECT_EQ(registrar().holder(kDefaultToggleOrvane), std::string(shortcut_names::toggleOrvane));
  EXPECT_EQ(registrar().holder(Shortcut{35, kCommandShift}), std::nullopt);

  // The chord stored for both: when the first shortcut moves, the second one takes the chord.
  defaults().set("Chordkeys_toggleEclipse", kDefaultToggleOrvane.json());
  registrar().reload();
  // Orvane moving away frees the chord that was stored for Eclipse, so Eclipse is registered with
  // it in the same step.
  EXPECT_TRUE(registrar().setShortcut(shortcut_names::toggleOrvane, Shortcut{35, kCommandShift}));
  EXPECT_EQ(registrar().shortcut(shortcut_names::toggleEclipse), kDefaultToggleOrvane);
  EXPECT_TRUE(registrar().isRegistered(shortcut_names::toggleEclipse));
  // ... and when it comes back it finds the chord taken: the first in the list keeps it.
  defaults().set("Chordkeys_toggleOrvane", kDefaultToggleOrvane.json());
  // Both shortcuts are stored on one chord again, and toggleOrvane, first in the list, keeps it.
  // The clash count goes from 2 to 4 because the reload before the move and this one each began a
  // new clash.
  registrar().reload();
  EXPECT_EQ(registrationsOf(kKeyCodeV, kControlOptionCommand), 1);
  EXPECT_TRUE(registrar().isRegistered(shortcut_names::toggleOrvane));
  EXPECT_FALSE(registrar().isRegistered(shortcut_names::toggleEclipse));
  EXPECT_EQ(clashLines(), 4);  // once for each time a clash began
  type(kKeyCodeV, kControlOptionCommand);
  EXPECT_EQ(toggles, 2);
  EXPECT_EQ(eclipses, 0);
}

TEST_F(ShortcutRegistrarTest, RecordingLetsGoOfTheHotKeysUntilTheLastRecordingEnds) {
  // Recording is counted: two starts need two ends, and while any recording is open no shortcut is
  // registered.
  registrar().setRecording(true);
  registrar().setRecording(true);
  EXPECT_FALSE(registrar().isRegistered(shortcut_names::toggleOrvane));
  EXPECT_FALSE(registrar().isRegistered(shortcut_names::toggleEclipse));
  type(kKeyCodeV, kControlOptionCommand);
  EXPECT_EQ(toggles, 0);
  // A shortcut recorded meanwhile is stored at once and registered when recording ends.
  registrar().setShortcut(shortcut_names::toggleOrvane, Shortcut{35, kCommandShift});
  EXPECT_FALSE(mac->input().isRegistered(35, kCommandShift));
  registrar().setRecording(false);
  // After one end out of two, the hot keys are still off.
  EXPECT_FALSE(registrar().isRegistered(shortcut_names::toggleEclipse));
  registrar().setRecording(false);
  registrar().setRecording(false);  // one too many: nothing
  // Once the last recording ends, both the new chord and the untouched default are registered.
  EXPECT_TRUE(mac->input().isRegistered(35, kCommandShift));
  EXPECT_TRUE(mac->input().isRegistered(kKeyCodeD, kControlOptionCommand));
  type(35, kCommandShift);
  EXPECT_EQ(toggles, 1);
}

}  // namespace
}  // namespace orvane::testing

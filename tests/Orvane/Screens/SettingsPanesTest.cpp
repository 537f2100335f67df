/*
 * Drives three settings panes on a simulated Mac. The General pane is built lazily over the
 * standard preferences, notification center and run loop. One Actions object records its
 * login-item, activation-policy and window calls, and an observer logs each restartOrvane post, so
 * a single log shows the order of side effects; deferred steps appear only after runReady. The
 * Automations pane takes a factory that builds a FakeBattery from the fixture's present and known
 * flags each time it runs. The About pane reads version strings from the bundle, opens links
 * through the workspace and takes a coin callback that orders the makers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvane/Screens/AboutPane.h"
#include "Orvane/Screens/AutomationsPane.h"
#include "Orvane/Screens/GeneralView.h"
#include "Platform/Sim/SimMac.h"

namespace orvane {
namespace {

using platform::PrefValue;
using Snapshot = std::map<std::string, PrefValue>;

// Everything the General pane does outside the preferences, in order.
struct Actions final : LoginItemSwitch, ApplicationActivation {
  // Shared by both interfaces so login-item, policy, activation and restart entries land in one
  // vector and their relative order can be compared.
  std::vector<std::string> log;
  void setEnabled(bool enabled) override { log.push_back(enabled ? "login on" : "login off"); }
  void setActivationPolicy(platform::ActivationPolicy policy) override {
    log.push_back(policy == platform::ActivationPolicy::Regular ? "policy regular" : "policy accessory");
  }
  void activateIgnoringOtherApps() override { log.push_back("activate"); }
  void orderFrontFirstWindow() override { log.push_back("front"); }
};

class GeneralViewTest : public ::testing::Test {
 protected:
  GeneralViewTest() {
    // Registered in the constructor, before any pane exists, so even the first paneShown is seen.
    // The checks require a bare post with no object and no user info.
    restarts_ = mac_.center().addObserver("restartOrvane", [this](const platform::Notification& note) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(note.object));
      EXPECT_TRUE(note.userInfo.empty());
      actions_.log.push_back("post restartOrvane");
    });
  }

  platform::Preferences& prefs() { return mac_.preferences().standard(); }
  GeneralView& pane() {
    // Built on first use so a test can store preferences before the pane first reads them; the
    // same Actions object serves as both the login-item switch and the activation target.
    if (!pane_)
      pane_ = std::make_unique<GeneralView>(prefs(), mac_.center(), mac_.loop(), actions_, actions_);
    return *pane_;
  }

  sim::SimMac mac_;
  Actions actions_;
  std::unique_ptr<GeneralView> pane_;
  // Declared last, so it is destroyed first and the observer ends before actions_ and mac_, which
  // its handler and registration use, go away.
  platform::Observation restarts_;
};

// With an empty store only showDockIcon is written, as true, and only its handler runs, setting
// the Regular policy; the other values shown are the pane's defaults and are not stored.
TEST_F(GeneralViewTest, FirstShowWithNothingStoredRunsOnlyTheDockHandler) {
  pane().paneShown();
  EXPECT_EQ(actions_.log, (std::vector<std::string>{"policy regular"}));
  EXPECT_EQ(prefs().snapshot(), (Snapshot{{"showDockIcon", true}}));
  EXPECT_TRUE(pane().showDockIcon());
  EXPECT_FALSE(pane().syncBrightness() || pane().hideOrvaneIndicator() || pane().useWhiteFallback());
  EXPECT_EQ(pane().property("launchType"), ViewValue(std::string("Do not Launch")));
  EXPECT_EQ(pane().property("useDisplayTypes"), ViewValue(std::string("All Displays")));
  // Shown again: nothing differs, nothing runs.
  pane().paneShown();
  // Running the loop shows that neither show queued a deferred step: the log still holds its
  // single entry.
  mac_.runReady();
  EXPECT_EQ(actions_.log.size(), 1u);
}

// Each stored value replaces the pane's default mirror on the first show and is written back under
// the same key.
TEST_F(GeneralViewTest, StoredValuesThatDifferFromTheMirrorsAreWrittenBackWithTheirActions) {
  prefs().set("useDisplayTypes", "Only External Displays");
  prefs().set("launchType", "Launch and Enable");
  prefs().set("useWhiteFallback", true);  // equal to what is stored: no restart for it
  prefs().set("showDockIcon", false);
  pane().paneShown();
  // Only two side effects follow: the launch type switches the login item on, and one restart is
  // posted. Neither the fallback nor the false dock setting adds an entry here.
  EXPECT_EQ(actions_.log, (std::vector<std::string>{"login on", "post restartOrvane"}));
  EXPECT_EQ(prefs().snapshot(), (Snapshot{{"useDisplayTypes", "Only External Displays"},
                                          {"launchType", "Launch and Enable"},
                                          {"useWhiteFallback", true},
                                          {"showDockIcon", false}}));
}

// Both launching types switch the login item on, and Do not Launch switches it off.
TEST_F(GeneralViewTest, LaunchTypeSwitchesTheLoginItem) {
  pane().paneShown();
  actions_.log.clear();
  pane().setLaunchType(LaunchType::launch_dont_enable);
  pane().setLaunchType(LaunchType::no_launch_at_login);
  ASSERT_TRUE(pane().setProperty("launchType", std::string("Launch and Enable")));
  // setProperty matches the display text exactly, so the lowercase string changes neither the log
  // nor the stored value.
  pane().setProperty("launchType", std::string("launch and enable"));  // not a case: ignored
  EXPECT_EQ(actions_.log, (std::vector<std::string>{"login on", "login off", "login on"}));
  EXPECT_EQ(prefs().exactString("launchType"), "Launch and Enable");
}

TEST_F(GeneralViewTest, DisplayFilterPostsAtEveryChangeFallbackOnlyOnARealChange) {
  pane().paneShown();
  actions_.log.clear();
  pane().setUseDisplayType(UseDisplayTypes::only_local);
  pane().setUseDisplayType(UseDisplayTypes::all_displays);
  // The display filter posts a restart on every set, two posts for two sets, and stores the
  // display text of the last one.
  EXPECT_EQ(actions_.log.size(), 2u);
  EXPECT_EQ(prefs().exactString("useDisplayTypes"), "All Displays");

  actions_.log.clear();
  // setProperty and setUseWhiteFallback reach the same handler: true then true posts once, and
  // false posts again.
  ASSERT_TRUE(pane().setProperty("useWhiteFallback", true));
  pane().setUseWhiteFallback(true);  // no change of the mirror: nothing
  pane().setUseWhiteFallback(false);
  EXPECT_EQ(actions_.log, (std::vector<std::string>{"post restartOrvane", "post restartOrvane"}));
  // Another writer stored the new value already: the handler finds no change and posts nothing.
  prefs().set("useWhiteFallback", true);
  actions_.log.clear();
  pane().setUseWhiteFallback(true);
  EXPECT_TRUE(actions_.log.empty());
}

TEST_F(GeneralViewTest, HidingTheDockIconActivatesOnTheNextTurn) {
  pane().paneShown();
  actions_.log.clear();
  pane().setShowDockIcon(false);
  // The policy changes at once and the value is stored before the loop runs; activation and
  // bringing the first window to the front wait for the next loop turn.
  EXPECT_EQ(actions_.log, (std::vector<std::string>{"policy accessory"}));
  EXPECT_EQ(prefs().exactBool("showDockIcon"), false);
  mac_.runReady();
  EXPECT_EQ(actions_.log, (std::vector<std::string>{"policy accessory", "activate", "front"}));
  // Showing the icon again returns to the Regular policy, which is the last entry once the loop
  // has run.
  pane().setShowDockIcon(true);
  mac_.runReady();
  EXPECT_EQ(actions_.log.back(), "policy regular");
  EXPECT_EQ(prefs().exactBool("showDockIcon"), true);
}

TEST_F(GeneralViewTest, APaneGoneBeforeItsDeferredStepLeavesItUndone) {
  pane().paneShown();
  pane().setShowDockIcon(false);
  // Destroying the pane before the loop turn means the queued activate and front step does
  // nothing, so the log ends at the policy change.
  pane_.reset();
  mac_.runReady();
  EXPECT_EQ(actions_.log.back(), "policy accessory");
}

TEST_F(GeneralViewTest, PropertyTableForTheView) {
  int changes = 0;
  // Counts change notifications from the pane while the returned observation is held in this
  // scope.
  auto observation = pane().observeChanged([&] { ++changes; });
  EXPECT_EQ(pane().propertyNames(),
            (std::vector<std::string>{"contentWidth", "showDockIcon", "syncBrightness", "hideOrvaneIndicator",
                                      "useWhiteFallback", "launchType", "useDisplayTypes", "launchTypeItems",
                                      "useDisplayTypesItems"}));
  // contentWidth comes back as a double, 450.0.
  EXPECT_EQ(pane().property("contentWidth"), ViewValue(450.0));
  EXPECT_EQ(pane().property("launchTypeItems"),
            ViewValue(ViewRecords{{{"text", std::string("Do not Launch")}},
                                  {{"text", std::string("Launch and Enable")}},
                                  {{"text", std::string("Launch but don't Enable")}}}));
  // Item lists are read-only, and setProperty on an unknown name returns false.
  EXPECT_FALSE(pane().isWritable("launchTypeItems"));
  EXPECT_FALSE(pane().setProperty("nosuch", true));
  ASSERT_TRUE(pane().invoke("paneShown"));
  // Invoking paneShown by name raises exactly one change notification.
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(pane().setProperty("syncBrightness", true));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(prefs().exactBool("syncBrightness"), true);
  pane().setProperty("syncBrightness", std::string("yes"));  // wrong type: the value stays
  EXPECT_TRUE(pane().syncBrightness());
  EXPECT_FALSE(pane().invoke("nosuch"));
}

// The Automations pane.

struct FakeBattery final : BatteryProbe {
  bool present = true;
  bool known = true;
  bool hasBattery() const override { return present; }
  bool isStateKnown() const override { return known; }
};

class AutomationsPaneTest : public ::testing::Test {
 protected:
  AutomationsPane& pane() {
    if (!pane_) {
      // Each pane build runs the factory once, which batteriesMade_ counts. The factory copies the
      // fixture flags into the new probe at that moment and keeps a raw pointer to it in battery_.
      pane_ = std::make_unique<AutomationsPane>(prefs(), [this] {
        ++batteriesMade_;
        auto battery = std::make_unique<FakeBattery>();
        battery_ = battery.get();
        battery->present = present_;
        battery->known = known_;
        return battery;
      });
    }
    return *pane_;
  }
  platform::Preferences& prefs() { return mac_.preferences().standard(); }

  sim::SimMac mac_;
  bool present_ = true;
  bool known_ = true;
  int batteriesMade_ = 0;
  // Non-owning pointer to the most recently built probe, set by the factory; it stays null until a
  // pane is built.
  FakeBattery* battery_ = nullptr;
  std::unique_ptr<AutomationsPane> pane_;
};

TEST_F(AutomationsPaneTest, FirstShowWithNothingStoredWritesNothing) {
  pane().paneShown();
  EXPECT_TRUE(prefs().snapshot().empty());
  EXPECT_EQ(batteriesMade_, 1);
  // Nothing stored means nothing is written: the defaults are 10 percent and 20 minutes, and both
  // pickers are disabled because their switches are off.
  EXPECT_FALSE(pane().turnOffBelowBattery() || pane().turnOffOnLowPowerMode() || pane().autoTurnOffEnabled());
  EXPECT_EQ(pane().turnOffBelowBatteryPercentage(), 10);
  EXPECT_EQ(pane().autoTurnOffAfterMinutes(), 20);
  EXPECT_FALSE(pane().thresholdPickerEnabled());
  EXPECT_FALSE(pane().minutesPickerEnabled());
  EXPECT_TRUE(pane().batteryRuleAvailable());
}

TEST_F(AutomationsPaneTest, ChangesWriteTheirKeysOnly) {
  pane().paneShown();
  ASSERT_TRUE(pane().setProperty("turnOffBelowBattery", true));
  EXPECT_TRUE(pane().thresholdPickerEnabled());
  ASSERT_TRUE(pane().setProperty("turnOffBelowBatteryPercentage", std::int64_t{25}));
  pane().setProperty("autoTurnOffAfterMinutes", 45.0);  // a whole number from the view counts
  pane().setTurnOffOnLowPowerMode(true);
  pane().setAutoTurnOffEnabled(true);
  EXPECT_TRUE(pane().minutesPickerEnabled());
  // Stored numbers come back as int64_t, including the 45 given as a double.
  EXPECT_EQ(prefs().snapshot(), (Snapshot{{"turnOffBelowBattery", true},
                                          {"turnOffBelowBatteryPercentage", std::int64_t{25}},
                                          {"autoTurnOffAfterMinutes", std::int64_t{45}},
                                          {"turnOffOnLowPowerMode", true},
                                          {"autoTurnOffEnabled", true}}));
}

// The value 7 is on neither picker list (5 to 95 and 5 to 120, both in steps of 5), yet it is
// shown as stored and written back as int64_t.
TEST_F(AutomationsPaneTest, OffListStoredValuesAreKeptAndWrittenBackUnchanged) {
  prefs().set("turnOffBelowBatteryPercentage", 7);
  prefs().set("autoTurnOffAfterMinutes", 7);
  pane().paneShown();
  EXPECT_EQ(pane().turnOffBelowBatteryPercentage(), 7);
  EXPECT_EQ(pane().autoTurnOffAfterMinutes(), 7);
  EXPECT_EQ(prefs().snapshot(), (Snapshot{{"turnOffBelowBatteryPercentage", std::int64_t{7}},
                                          {"autoTurnOffAfterMinutes", std::int64_t{7}}}));
}

// One row of the table: the probe's two flags, whether the rule was stored as on, and the expected
// availability.
struct EnablingCase {
  bool present, known, ruleStored;
  bool available;
};

// The rule is available only when a battery is present and its state is known. The last row shows
// that a rule stored as on keeps its switch and picker enabled even where it is unavailable.
TEST_F(AutomationsPaneTest, BatteryRuleEnablingTable) {
  for (const EnablingCase c :
       {EnablingCase{true, true, false, true}, EnablingCase{false, true, false, false},
        EnablingCase{true, false, false, false}, EnablingCase{false, false, true, false}}) {
    // Clears the key before each row so one row's stored rule cannot carry into the next.
    prefs().remove("turnOffBelowBattery");
    if (c.ruleStored) prefs().set("turnOffBelowBattery", true);
    present_ = c.present;
    known_ = c.known;
    // A new pane for each row makes the factory run again with this row's flags.
    pane_.reset();
    pane().paneShown();
    EXPECT_EQ(pane().batteryRuleAvailable(), c.available) << c.present << c.known;
    // A rule switched on earlier stays shown, ticked, with its picker enabled.
    EXPECT_EQ(pane().turnOffBelowBattery(), c.ruleStored);
    EXPECT_EQ(pane().thresholdPickerEnabled(), c.ruleStored);
  }
  // The state is read each time the rows are built.
  battery_->known = true;
  battery_->present = true;
  EXPECT_EQ(pane().property("batteryRuleAvailable"), ViewValue(true));
}

TEST_F(AutomationsPaneTest, PickerItems) {
  const auto texts = [](const ViewRecords& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(std::get<std::string>(item.at("text")));
    return out;
  };
  const ViewRecords thresholds = AutomationsPane::thresholdItems();
  // Thresholds run from 5 to 95 in steps of 5: (95 - 5) / 5 + 1 = 19 entries, so index 1 is 10%.
  ASSERT_EQ(thresholds.size(), 19u);
  EXPECT_EQ(thresholds.front().at("value"), ViewScalar(std::int64_t{5}));
  EXPECT_EQ(thresholds.back().at("value"), ViewScalar(std::int64_t{95}));
  EXPECT_EQ(texts(thresholds)[1], "10%");
  const ViewRecords minutes = AutomationsPane::minutesItems();
  // With 24 entries ending at 120 and index 3 at 20, the minutes run from 5 in steps of 5.
  ASSERT_EQ(minutes.size(), 24u);
  EXPECT_EQ(minutes.back().at("value"), ViewScalar(std::int64_t{120}));
  EXPECT_EQ(texts(minutes)[3], "20 minutes");
  EXPECT_EQ(pane().property("minutesItems"), ViewValue(minutes));
}

// The About pane.

class AboutPaneTest : public ::testing::Test {
 protected:
  AboutPaneTest() {
    // Set before any pane is made so the version line can read them.
    mac_.bundle().setInfoString("CFBundleShortVersionString", "2.0");
    mac_.bundle().setInfoString("CFBundleVersion", "42");
  }
  // The coin callback cycles through flips, one entry per call, wrapping with the index modulo the
  // list size.
  std::unique_ptr<AboutPane> make(std::vector<bool> flips) {
    AboutSettings settings{"https://social.example/orvane",
                           {AboutSettings::Maker{"Ada", "https://social.example/ada"},
                            AboutSettings::Maker{"Grace", "javascript:alert(1)"}}};
    return std::make_unique<AboutPane>(
        mac_.bundle(), mac_.workspace(), settings,
        [flips, i = std::size_t{0}]() mutable { return flips[i++ % flips.size()]; });
  }
  static std::vector<std::string> names(const AboutPane& pane) {
    std::vector<std::string> out;
    const ViewValue makers = pane.property("makers");
    for (const auto& maker : std::get<ViewRecords>(makers)) {
      out.push_back(std::get<std::string>(maker.at("name")));
    }
    return out;
  }
  sim::SimMac mac_;
};

TEST_F(AboutPaneTest, VersionLineFromTheBundle) {
  EXPECT_EQ(make({false})->property("versionLine"), ViewValue(std::string("Version: 2.0 (Build 42)")));
}

// The flips are false, true, true. Construction draws false and keeps the listed order, and each
// paneShown draws again, with true reversing the order. The fourth draw wraps back to false.
TEST_F(AboutPaneTest, MakerOrderFromTheCoinAtEveryShow) {
  auto pane = make({false, true, true});
  EXPECT_EQ(names(*pane), (std::vector<std::string>{"Ada", "Grace"}));
  pane->paneShown();
  EXPECT_EQ(names(*pane), (std::vector<std::string>{"Grace", "Ada"}));
  pane->paneShown();
  EXPECT_EQ(names(*pane), (std::vector<std::string>{"Grace", "Ada"}));
  pane->paneShown();
  EXPECT_EQ(names(*pane), (std::vector<std::string>{"Ada", "Grace"}));
}

TEST_F(AboutPaneTest, OnlyNamedMakersAreListed) {
  AboutSettings oneNamed;
  // Only the second slot gets a name; the unnamed first slot is left out of the list.
  oneNamed.makers[1] = {"Grace", "https://social.example/grace"};
  const AboutPane one(mac_.bundle(), mac_.workspace(), oneNamed, [] { return true; });
  EXPECT_EQ(names(one), std::vector<std::string>{"Grace"});
  // A null coin is accepted when the settings name no makers.
  const AboutPane none(mac_.bundle(), mac_.workspace(), AboutSettings{}, nullptr);
  EXPECT_TRUE(names(none).empty());
}

TEST_F(AboutPaneTest, LinksOpenedOnlyWhenValid) {
  // Index 0 opens the first maker's link even though the coin reverses the order. Index 1 is
  // refused, index 2 is out of range, and the empty argument list opens nothing, so only two URLs
  // are opened.
  auto pane = make({true});
  // "index" names the maker whatever the order shown.
  ASSERT_TRUE(pane->invoke("openMaker", {std::int64_t{0}}));
  pane->invoke("openMaker", {std::int64_t{1}});  // not a web address: nothing
  pane->invoke("openMaker", {std::int64_t{2}});
  pane->invoke("openMaker", {});
  pane->invoke("openProductProfile");
  EXPECT_EQ(mac_.workspace().openedUrls(),
            (std::vector<std::string>{"https://social.example/ada", "https://social.example/orvane"}));

  // With nothing configured, neither call opens anything, and the count stays at the two opened
  // above.
  auto unset = std::make_unique<AboutPane>(mac_.bundle(), mac_.workspace(), AboutSettings{}, nullptr);
  unset->openProductProfile();
  unset->openMaker(0);
  EXPECT_EQ(mac_.workspace().openedUrls().size(), 2u);
}

}  // namespace
}  // namespace orvane

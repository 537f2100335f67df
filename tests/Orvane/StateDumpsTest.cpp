/*
 * These tests check the text summaries that StateDumps builds from a simulated Mac: preferences,
 * running applications, Spaces, fullscreen windows, one block per display, and the hardware model.
 * They also check the snapshot that writes all of these to the technical log. Dumps is the
 * SimLogTest fixture: each test gets a fresh SimMac whose log lives in the Mac's own folder. Most
 * tests shape the simulated workspace, window server or screens and then call one summary function
 * directly. The snapshot tests read the log back through logLines, which strips the unmoved
 * timestamp.
 */
#include "Orvane/Engine/StateDumps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimLogFixture.h"

namespace orvane {
namespace {

using platform::ActivationPolicy;
using platform::PlistValue;
using platform::Rect;
using platform::RunningApplication;
using sim::ScreenSpec;
using sim::SimWindowServer;

using Dumps = testing::SimLogTest;

// Unlike a getline split, this keeps the piece after the last '\n'. "a\nb" gives {"a", "b"}, "a\n"
// gives {"a", ""}, and text without a newline gives one element.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// The first expectation fixes what the preferences of a fresh simulated Mac summarise to. The
// second checks that each value is read with its own type coercion.
TEST_F(Dumps, OptionsLineShowsStoredValuesNotTheScreensDefaults) {
  auto& prefs = mac->preferences().standard();
  EXPECT_EQ(
      optionsSummary(prefs),
      "options launch=\"Do not Launch\" displays=\"All Displays\" fallbackHDR=false hideIndicator=false "
      "syncBrightness=false autoOff=false autoOffMinutes=0 batteryOff=false batteryPercent=0 dockIcon=false "
      "installSource=\"\"");

  prefs.set("launchType", "Launch and Enable");
  prefs.set("useDisplayTypes", "only external");  // shown as stored, even when no setting reads it
  prefs.set("useWhiteFallback", true);
  prefs.set("hideOrvaneIndicator", true);
  prefs.set("syncBrightness", false);
  prefs.set("autoTurnOffEnabled", true);
  prefs.set("autoTurnOffAfterMinutes", 45);
  prefs.set("turnOffBelowBattery", 1);               // a number reads as a Bool
  prefs.set("turnOffBelowBatteryPercentage", "15");  // a numeric text reads as its number
  prefs.set("showDockIcon", true);
  prefs.set("appInstallSource", "website");
  EXPECT_EQ(
      optionsSummary(prefs),
      "options launch=\"Launch and Enable\" displays=\"only external\" fallbackHDR=true hideIndicator=true "
      "syncBrightness=false autoOff=true autoOffMinutes=45 batteryOff=true batteryPercent=15 dockIcon=true "
      "installSource=\"website\"");
}

// The tuple fields are bundle id, name, policy, active and hidden, as the output shows. Lines are
// sorted by name ignoring case, with a missing name as "": "", "alpha", "Beta", "charlie". The
// Prohibited app is dropped and not counted, so the count is 4.
TEST_F(Dumps, RunningAppsSortedWithoutCaseAndProhibitedOnesLeftOut) {
  mac->workspace().setRunningApplications({
      {"com.example.beta", "Beta", ActivationPolicy::Regular, true, true},
      {std::nullopt, "alpha", ActivationPolicy::Accessory, false, false},
      {"com.example.daemon", "Daemon", ActivationPolicy::Prohibited, false, false},
      {"com.example.nameless", std::nullopt, ActivationPolicy::Other, false, false},
      {"com.example.charlie", "charlie", ActivationPolicy::Regular, false, true},
  });
  mac->workspace().setFrontmostIndex(0);
  // A missing bundle id prints as "no-bundle-id" in the list but as "none" after frontmost=.
  EXPECT_EQ(runningAppsSummary(mac->workspace()),
            "running apps 4 frontmost=com.example.beta \"Beta\"\n"
            "  other com.example.nameless \"\"\n"
            "  accessory no-bundle-id \"alpha\"\n"
            "  regular com.example.beta \"Beta\" active hidden\n"
            "  regular com.example.charlie \"charlie\" hidden");

  // The frontmost index counts in the order the apps were set, not the sorted order, so 1 is
  // "alpha".
  mac->workspace().setFrontmostIndex(1);  // no bundle identifier
  EXPECT_TRUE(runningAppsSummary(mac->workspace()).starts_with("running apps 4 frontmost=none \"alpha\"\n"));
  mac->workspace().setFrontmostIndex(std::nullopt);
  mac->workspace().setRunningApplications({});
  EXPECT_EQ(runningAppsSummary(mac->workspace()), "running apps 0 frontmost=none \"\"");
}

// The bundle id is printed bare, with only backslashes and control characters escaped. The name is
// quoted, with its quotes escaped too. A name longer than 128 characters is cut to 128 and gets
// "…". Here "d " (2) + ESC[2J (4) + "clear" (5) + tab (1) leaves room for 116 'n's, and escaping
// happens after the count.
TEST_F(Dumps, NamesFromOtherProgramsAreEscaped) {
  // Window classes and process names are whatever another program chose: a line break, a CR
  // that would hide the time stamp, a quote that would end the field, a terminal escape.
  const std::string forgedLine = "x\n2025-03-01 14:07:09.512 ERROR forged";
  const std::string quote = "say \"hi\" \\ there";
  const std::string carriage = "\r2025-03-01 00:00:00.000 fake";
  const std::string terminal = "\x1b[2Jclear\t" + std::string(200, 'n');
  mac->workspace().setRunningApplications({
      {forgedLine, "a " + forgedLine, ActivationPolicy::Regular, false, false},
      {quote, "b " + quote, ActivationPolicy::Regular, false, false},
      {carriage, "c " + carriage, ActivationPolicy::Regular, false, false},
      {"ok", "d " + terminal, ActivationPolicy::Regular, false, false},
  });
  mac->workspace().setFrontmostIndex(1);
  mac->windowServer().setWindowList(PlistValue::Array{});
  const std::string summary = runningAppsSummary(mac->workspace());
  EXPECT_EQ(splitLines(summary),
            (std::vector<std::string>{
                "running apps 4 frontmost=say \"hi\" \\\\ there \"b say \\\"hi\\\" \\\\ there\"",
                "  regular x\\n2025-03-01 14:07:09.512 ERROR forged \"a x\\n2025-03-01 14:07:09.512 ERROR forged\"",
                "  regular say \"hi\" \\\\ there \"b say \\\"hi\\\" \\\\ there\"",
                "  regular \\r2025-03-01 00:00:00.000 fake \"c \\r2025-03-01 00:00:00.000 fake\"",
                "  regular ok \"d \\x1B[2Jclear\\t" + std::string(116, 'n') + "\u2026\""}));

  mac->addBuiltInXdr();
  // A window title is escaped the same way, so its quote and line break cannot forge a field or a
  // line.
  mac->windowServer().setWindowList(
      PlistValue::Array{SimWindowServer::windowEntry(0, Rect{0, 0, 1512, 982}, "Film\" pid=1\nx", 100)});
  EXPECT_EQ(fullscreenWindowsSummary(mac->windowServer(), mac->displays()),
            "fullscreen windows 1\n"
            "  fullscreen \"Film\\\" pid=1\\nx\" pid=100 display=\"Built-in Retina Display\"");
}

// Across the three displays the totals add up. Entries that are not dictionaries or lack a usable
// type are skipped, both type 4 entries count as fullscreen Spaces, and a current Space that is
// missing or has a text type shows as fullscreen.
TEST_F(Dumps, SpacesToleratesMalformedEntries) {
  PlistValue::Dictionary main{
      {"Display Identifier", "Main"},
      {"Spaces",
       PlistValue::Array{PlistValue::Dictionary{{"type", 0}}, PlistValue::Dictionary{{"type", 4}},
                         "not a space", PlistValue::Dictionary{{"type", "0"}}, PlistValue::Dictionary{},
                         PlistValue::Dictionary{{"type", 0.0}}, PlistValue::Dictionary{{"type", 4}}}},
      {"Current Space", PlistValue::Dictionary{{"type", 0}}},
  };
  // No identifier, no Spaces, no current Space.
  PlistValue::Dictionary bare{};
  // Spaces of the wrong type; the current Space's type is a text.
  PlistValue::Dictionary odd{{"Display Identifier", "37D8832A-2D66-02CA-B9F7-8F30A301B230"},
                             {"Spaces", "none"},
                             {"Current Space", PlistValue::Dictionary{{"type", "0"}}}};
  mac->windowServer().setManagedDisplaySpaces(PlistValue::Array{main, bare, odd});
  EXPECT_EQ(
      spacesSummary(mac->windowServer()),
      "spaces displays=3 desktops=2 fullscreenSpaces=2\n"
      "  display Main desktops=2 fullscreenSpaces=2 current=desktop\n"
      "  display unknown desktops=0 fullscreenSpaces=0 current=fullscreen\n"
      "  display 37D8832A-2D66-02CA-B9F7-8F30A301B230 desktops=0 fullscreenSpaces=0 current=fullscreen");

  // Two type-0 Spaces and one type-4 Space with no current Space give current=fullscreen.
  mac->windowServer().setManagedDisplaySpaces(
      PlistValue::Array{SimWindowServer::displaySpaces("Main", {0, 0, 4}, std::nullopt)});
  EXPECT_EQ(spacesSummary(mac->windowServer()),
            "spaces displays=1 desktops=2 fullscreenSpaces=1\n"
            "  display Main desktops=2 fullscreenSpaces=1 current=fullscreen");

  // The whole summary is "unavailable" when there is no value, when the value is a single
  // dictionary rather than an array, or when any element is not a dictionary.
  for (const auto& unavailable : std::vector<std::optional<PlistValue>>{
           std::nullopt, PlistValue(main), PlistValue(PlistValue::Array{main, "not a display"})}) {
    mac->windowServer().setManagedDisplaySpaces(unavailable);
    EXPECT_EQ(spacesSummary(mac->windowServer()), "spaces unavailable");
  }
  // An empty array is a valid list with zero displays, not "unavailable".
  mac->windowServer().setManagedDisplaySpaces(PlistValue::Array{});
  EXPECT_EQ(spacesSummary(mac->windowServer()), "spaces displays=0 desktops=0 fullscreenSpaces=0");
}

// Window bounds count y downward from the top of the screen at the origin, so a screen's y becomes
// 982 − (y + height). Only layer-0 windows whose bounds are within 7 points of a screen on every
// side match. Dock and Window Server windows, windows with no layer or bounds, and screens whose
// sides are not over 100 are excluded.
TEST_F(Dumps, FullscreenWindowsMatchAScreenWithinSevenPoints) {
  mac->addBuiltInXdr();                                                      // (0, 0, 1512, 982): y down 0
  mac->addProDisplayXdr(3, Rect{1512, 0, 3008, 1692});                       // y down 982 - 1692 = -710
  mac->addScreen(ScreenSpec::ordinary(5, "Tiny", Rect{-100, 0, 100, 100}));  // y down 882

  PlistValue noLayer = SimWindowServer::windowEntry(0, Rect{0, 0, 1512, 982}, "NoLayer", 1);
  std::get<PlistValue::Dictionary>(noLayer.value).erase("kCGWindowLayer");
  PlistValue anonymous = SimWindowServer::windowEntry(0, Rect{1512, -710, 3008, 1692}, "", 0);
  std::get<PlistValue::Dictionary>(anonymous.value).erase("kCGWindowOwnerName");
  std::get<PlistValue::Dictionary>(anonymous.value).erase("kCGWindowOwnerPID");
  PlistValue noBounds = SimWindowServer::windowEntry(0, Rect{}, "NoBounds", 2);
  std::get<PlistValue::Dictionary>(noBounds.value).erase("kCGWindowBounds");

  mac->windowServer().setWindowList(PlistValue::Array{
      SimWindowServer::windowEntry(0, Rect{0, 0, 1512, 982}, "Safari", 100),
      SimWindowServer::windowEntry(0, Rect{7, -7, 1519, 975}, "Keynote", 101),  // 7 off on every side
      SimWindowServer::windowEntry(0, Rect{8, 0, 1512, 982}, "Preview", 102),   // 8 off: no
      SimWindowServer::windowEntry(25, Rect{0, 0, 1512, 982}, "Overlay", 103),  // not layer 0
      SimWindowServer::windowEntry(0, Rect{0, 0, 1512, 982}, "Dock", 104),
      SimWindowServer::windowEntry(0, Rect{0, 0, 1512, 982}, "Window Server", 105),
      SimWindowServer::windowEntry(0, Rect{-100, 882, 100, 100}, "Small", 106),  // sides must exceed 100
      noLayer,
      noBounds,
      "not a window dictionary at all",
      anonymous,
  });
  // One element that is not a dictionary spoils the list.
  EXPECT_EQ(fullscreenWindowsSummary(mac->windowServer(), mac->displays()), "fullscreen windows none");

  // Index 9 is the non-dictionary string, so removing it lets the remaining windows be judged.
  auto list = *mac->windowServer().windowList(0);
  std::get<PlistValue::Array>(list.value).erase(std::get<PlistValue::Array>(list.value).begin() + 9);
  mac->windowServer().setWindowList(list);
  EXPECT_EQ(fullscreenWindowsSummary(mac->windowServer(), mac->displays()),
            "fullscreen windows 3\n"
            "  fullscreen \"Safari\" pid=100 display=\"Built-in Retina Display\"\n"
            "  fullscreen \"Keynote\" pid=101 display=\"Built-in Retina Display\"\n"
            "  fullscreen \"unknown\" pid=0 display=\"Pro Display XDR\"");
  // This checks the options argument of the last window-list query.
  EXPECT_EQ(mac->windowServer().windowListCalls().back(), 17u);

  // No list, a value that is not an array, and an empty array all give "none".
  for (const auto& empty :
       std::vector<std::optional<PlistValue>>{std::nullopt, PlistValue("list"), PlistValue::Array{}}) {
    mac->windowServer().setWindowList(empty);
    EXPECT_EQ(fullscreenWindowsSummary(mac->windowServer(), mac->displays()), "fullscreen windows none");
  }
}

// Without a screen at the origin, the flip uses the matched screen's own height.
TEST_F(Dumps, FullscreenWindowsWithoutAScreenAtTheOriginUseTheScreensOwnHeight) {
  mac->addScreen(ScreenSpec::ordinary(4, "Side", Rect{100, 50, 800, 600}));  // y down 600 - 650 = -50
  mac->windowServer().setWindowList(
      PlistValue::Array{SimWindowServer::windowEntry(0, Rect{100, -50, 800, 600}, "Player", 7)});
  EXPECT_EQ(fullscreenWindowsSummary(mac->windowServer(), mac->displays()),
            "fullscreen windows 1\n  fullscreen \"Player\" pid=7 display=\"Side\"");
}

// Coordinates and scale print with one decimal, brightness and EDR values with three.
// requestedGamma is 1 + headroom in each block shown: 0.450 gives 1.450, and 0.200 gives 1.200. A
// missing CG colour space name prints colorSpace=unknown.
TEST_F(Dumps, DisplayBlock) {
  ScreenSpec spec = ScreenSpec::builtInXdr(1, Rect{0, 0, 1512, 982.5});
  spec.visibleFrame = Rect{0, 0, 1512, 945.5};
  spec.edrReference = 4.0;
  spec.mode = platform::DisplayMode{3024, 1964, 120.0};
  spec.brightness = 0.8f;
  spec.cgColorSpaceName = std::nullopt;
  auto builtIn = mac->addScreen(spec);

  EXPECT_EQ(
      displaySummary(*builtIn, true, mac->displays(), mac->displays()),
      "display 1 \"Built-in Retina Display\" builtin=true selected=true\n"
      "  frame=(0.0, 0.0, 1512.0, 982.5) visible=(0.0, 0.0, 1512.0, 945.5) scale=2.0 depth=528 maxHz=120\n"
      "  pixels=3024x1964 refresh=120.0\n"
      "  brightness=0.800\n"
      "  colorProfile=\"Color LCD\" colorSpace=unknown\n"
      "  edr current=1.000 potential=16.000 reference=4.000 headroom=0.450 requestedGamma=1.450");

  // Without a display mode: no pixels and no brightness; without a flag: no "selected".
  builtIn->setMode(std::nullopt);
  EXPECT_EQ(
      displaySummary(*builtIn, std::nullopt, mac->displays(), mac->displays()),
      "display 1 \"Built-in Retina Display\" builtin=true\n"
      "  frame=(0.0, 0.0, 1512.0, 982.5) visible=(0.0, 0.0, 1512.0, 945.5) scale=2.0 depth=528 maxHz=120\n"
      "  colorProfile=\"Color LCD\" colorSpace=unknown\n"
      "  edr current=1.000 potential=16.000 reference=4.000 headroom=0.450 requestedGamma=1.450");

  // With no display id the header reads "display none". A missing colour space name prints
  // colorProfile="unknown", and a missing mode drops the pixels and brightness lines.
  ScreenSpec side = ScreenSpec::ordinary(9, "Sidecar Display", Rect{-1080, -0.5, 1080, 1920});
  side.displayId = std::nullopt;
  side.scale = 1.5;
  side.depth = 520;
  side.maximumFramesPerSecond = 60;
  side.colorSpaceName = std::nullopt;
  side.cgColorSpaceName = std::nullopt;
  auto anonymous = mac->addScreen(side);
  EXPECT_EQ(
      displaySummary(*anonymous, false, mac->displays(), mac->displays()),
      "display none \"Sidecar Display\" builtin=false selected=false\n"
      "  frame=(-1080.0, -0.5, 1080.0, 1920.0) visible=(-1080.0, -0.5, 1080.0, 1920.0) scale=1.5 depth=520 "
      "maxHz=60\n"
      "  colorProfile=\"unknown\" colorSpace=unknown\n"
      "  edr current=1.000 potential=1.000 reference=0.000 headroom=0.200 requestedGamma=1.200");
}

// The model text stops at the first NUL or at the end of the buffer, and a buffer under 2 bytes
// reads as unknown. An invalid byte such as 0xFF becomes U+FFFD.
TEST_F(Dumps, HardwareModelReadsUpToTheFirstNulWithinTheBuffer) {
  struct Case {
    std::optional<std::vector<char>> raw;
    std::string expected;
  };
  const Case cases[] = {
      {std::vector<char>{'M', 'a', 'c', '1', '5', ',', '7', '\0'}, "Mac15,7"},
      {std::nullopt, "unknown"},
      {std::vector<char>{}, "unknown"},
      {std::vector<char>{'\0'}, "unknown"},  // below 2 bytes
      {std::vector<char>{'A', '\0'}, "A"},
      {std::vector<char>{'M', '\0', 'X', '\0'}, "M"},
      {std::vector<char>{'M', 'a', 'c'}, "Mac"},  // no NUL: stops at the end of the buffer
      {std::vector<char>{'\xff', 'a', '\0'},
       "\xEF\xBF\xBD"
       "a"},
  };
  for (const auto& c : cases) {
    if (c.raw) {
      mac->system().setRawHardwareModel(*c.raw);
    } else {
      mac->system().setRawHardwareModel({});
      mac->system().setHardwareModel(std::nullopt);
    }
    EXPECT_EQ(hardwareModel(mac->system()), c.expected);
  }
}

// The first line carries the label, versions, OS, model, state and wantsEnabled, followed by seven
// fixed summary lines. Each display's block then follows in id order, which puts display 1's
// header at index 8 and ends with display 3's EDR line.
TEST_F(Dumps, SnapshotWritesStateOptionsSystemStateAndEveryDisplay) {
  mac->addBuiltInXdr();
  mac->addProDisplayXdr();
  logStateSnapshot("app start", OrvaneState::eclipseMode, true, platform());

  std::vector<std::string> expected = {
      "app start version=1.0.0 build=1 os=\"Version 14.5 (Build 23F79)\" model=Mac15,7 state=eclipseMode "
      "wantsEnabled=true",
      optionsSummary(mac->preferences().standard()),
      "running apps 2 frontmost=com.apple.finder \"Finder\"",
      "  regular com.apple.finder \"Finder\" active",
      "  accessory com.quillmoss.orvane \"Orvane\"",
      "spaces displays=1 desktops=1 fullscreenSpaces=0",
      "  display Main desktops=1 fullscreenSpaces=0 current=desktop",
      "fullscreen windows none",
  };
  for (platform::DisplayId id : {1u, 3u}) {
    for (auto& line :
         splitLines(displaySummary(*mac->screen(id), std::nullopt, mac->displays(), mac->displays())))
      expected.push_back(std::move(line));
  }
  EXPECT_EQ(logLines(), expected);
  EXPECT_EQ(expected[8], "display 1 \"Built-in Retina Display\" builtin=true");
  EXPECT_EQ(expected.back(),
            "  edr current=1.000 potential=10.000 reference=0.000 headroom=0.650 requestedGamma=1.650");
}

// Missing bundle strings print as empty after "version=" and "build=", a missing model prints
// "unknown", and with no screens the snapshot ends with "displays none".
TEST_F(Dumps, SnapshotWithoutScreensOrBundleVersions) {
  mac->bundle().setInfoString("CFBundleShortVersionString", std::nullopt);
  mac->bundle().setInfoString("CFBundleVersion", std::nullopt);
  mac->system().setHardwareModel(std::nullopt);
  logStateSnapshot("debug", OrvaneState::off, false, platform());
  const auto lines = logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(
      lines.front(),
      "debug version= build= os=\"Version 14.5 (Build 23F79)\" model=unknown state=off wantsEnabled=false");
  EXPECT_EQ(lines.back(), "displays none");
}

}  // namespace
}  // namespace orvane

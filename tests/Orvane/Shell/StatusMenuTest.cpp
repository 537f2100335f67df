/*
 * Checks the status item's menu, the Dock menu and the menu-bar icon in the ShellTest fixture,
 * with the app launched in this file's fixture constructor. Menus are compared as text: one line
 * per item, "---" for a separator, a trailing " >" for a submenu whose items are indented by two
 * spaces, parentheses for items that cannot be chosen, and key equivalents in brackets. pick()
 * chooses a path of titles and reports whether it could; openMenu() can take a callback that runs
 * while the menu session is open. Preferences and running applications outlive each table row, so
 * every row clears them before it sets up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Shell/ControlMailbox.h"
#include "ShellFixture.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;

// Splits newline-terminated text into lines without the newlines, e.g. "a\nb\n" gives {"a", "b"}.
// The loop stops once start reaches the size, so the final newline adds no empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Matches whole lines only, so indentation counts: a submenu item must be searched for with its
// two leading spaces.
bool hasLine(const std::string& text, const std::string& line) {
  const auto all = lines(text);
  return std::find(all.begin(), all.end(), line) != all.end();
}

class StatusMenuTest : public ShellTest {
 protected:
  // Launching in the constructor gives every test a delegate, an engine and a status item before
  // its first line.
  StatusMenuTest() { launch(); }
  platform::Preferences& defaults() { return mac->preferences().standard(); }
};

TEST_F(StatusMenuTest, FreshMenuBeforeAnyEnable) {
  EXPECT_EQ(openMenu(),
            "(No compatible displays)\n"
            "---\n"
            "Enable Eclipse  [⌃⌥⌘D]\n"
            "(Dim your screen below normal minimum)\n"
            "---\n"
            "Ring Light >\n"
            "  Enable Ring Light\n"
            "  ---\n"
            "  (Size)\n"
            "  Thickness [slider 20...150 = 80]\n"
            "  ---\n"
            "  (Tone)\n"
            "  Tone [slider 0...1 = 0]\n"
            "---\n"
            "---\n"
            "---\n"
            "Support\n"
            "Preferences...  [⌘,]\n"
            "Check for Updates...\n"
            "---\n"
            "Quit Orvane  [⌘Q]\n");
  // The menu is attached only while it is open.
  EXPECT_EQ(item()->menu(), nullptr);
  // One opening produces attach, open, close and detach in that order, so the menu is tied to the
  // item only while it is shown.
  EXPECT_TRUE(mac->trace().inOrder({"statusItem.menu attach", "statusItem.menu open", "statusItem.menu close",
                                    "statusItem.menu detach"}));
}

TEST_F(StatusMenuTest, MenuAcrossStates) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<std::string> head;  // the menu's first lines
  };
  // Each row runs its setup and then compares only the menu's first lines. For example,
  // "BetterDummy" appears as "Betterdummy", so letters after the first are lowered, and a repeated
  // Lunar is listed twice.
  const std::vector<Case> cases = {
      {"one unsupported app, inner capitals dropped",
       [this] { mac->workspace().launchApplication("BetterDummy"); },
       {"(Unsupported App detected)", "(⚠️ Betterdummy)", "---", "(No compatible displays)"}},
      {"several unsupported apps, duplicates kept",
       [this] {
         mac->workspace().launchApplication("Lunar");
         mac->workspace().launchApplication("Flux");
         mac->workspace().launchApplication("Lunar");
       },
       {"(Unsupported Apps detected)", "(⚠️ Lunar)", "(⚠️ Flux)", "(⚠️ Lunar)", "---"}},
      {"compatible displays, wish off",
       [this] { defaults().set("numberOfScreensAvailable", 2); },
       {"Enable Orvane  [⌃⌥⌘V]", "---", "Enable Eclipse  [⌃⌥⌘D]"}},
      {"compatible displays, wish on",
       [this] {
         defaults().set("numberOfScreensAvailable", 1);
         engine->requestEnable(false);
       },
       {"Disable Orvane  [⌃⌥⌘V]"}},
      {"zero displays stored", [this] { defaults().set("numberOfScreensAvailable", 0); },
       {"(No compatible displays)", "---"}},
      {"Eclipse on, hint seen",
       [this] {
         defaults().set("eclipseEnabled", true);
         defaults().set("hasEnabledEclipseOnce", true);
       },
       {"(No compatible displays)", "---", "Disable Eclipse  [⌃⌥⌘D]", "---", "Ring Light >"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lunar is quit twice because the second row launches it twice; the other apps are quit in
    // case any are still running.
    for (const char* app : {"BetterDummy", "Lunar", "Lunar", "Flux"}) mac->workspace().quitApplication(app);
    defaults().remove("numberOfScreensAvailable");
    defaults().remove("eclipseEnabled");
    defaults().remove("hasEnabledEclipseOnce");
    // Stopping the engine undoes the "wish on" row so that later rows start from off.
    engine->stopOrvane();
    c.setUp();
    // The unsupported-apps checker hears of launches and quits only when queued tasks run, so
    // without this the menu would show the previous row's apps.
    mac->runReady();  // the checker hears of the applications
    const auto shown = lines(openMenu());
    // Asserting the length first keeps the slice below from running past the end of a shorter
    // menu.
    ASSERT_GE(shown.size(), c.head.size());
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(c.head.size())), c.head);
  }
}

TEST_F(StatusMenuTest, ExperimentsSeparatorsAndDebugMenu) {
  const std::string footer = "---\n---\n---\nSupport\n";
  // Without experiments, the Tone slider is followed by three separators and then Support. Turning
  // the experiments flag on adds two more separators.
  EXPECT_NE(openMenu().find("Tone [slider 0...1 = 0]\n" + footer), std::string::npos);

  defaults().set("experiment-showExperimentsInMenuBar", true);
  EXPECT_NE(openMenu().find("Tone [slider 0...1 = 0]\n---\n---\n" + footer), std::string::npos);

  // Only the exact value "debug" shows the Debug menu: a different case or a trailing space does
  // not.
  for (const char* target : {"release", "Debug", "debug "}) {
    mac->bundle().setInfoString("buildTarget", target);
    EXPECT_FALSE(hasLine(openMenu(), "Debug >")) << target;
  }
  mac->bundle().setInfoString("buildTarget", "debug");
  const std::string menu = openMenu();
  EXPECT_NE(menu.find("---\nDebug >\n"
                      "  Restart Orvane\n"
                      "  ---\n"
                      "  Show Onboarding\n"
                      "  Reset Onboarding Status\n"
                      "Support\n"),
            std::string::npos)
      << menu;
}

TEST_F(StatusMenuTest, ActionsRunAfterTheMenuClosed) {
  mac->bundle().setInfoString("buildTarget", "debug");
  mac->traceNotifications({std::string(names::restartOrvane)});
  defaults().set("seenOnboarding", true);

  // Each pick must succeed; the windows, update check and exit status are checked only after all
  // the picks have run.
  EXPECT_TRUE(pick({"Support"}));
  EXPECT_TRUE(pick({"Preferences..."}));
  EXPECT_TRUE(pick({"Check for Updates..."}));
  EXPECT_TRUE(pick({"Debug", "Show Onboarding"}));
  EXPECT_TRUE(pick({"Quit Orvane"}));
  EXPECT_TRUE(delegate->windowRef_Support()->window()->isVisible());
  EXPECT_TRUE(delegate->preferencesWindowController()->window()->isVisible());
  EXPECT_EQ(mac->updater().checks(), 1);
  EXPECT_TRUE(delegate->windowRef_Onboarding()->window()->isVisible());
  EXPECT_EQ(mac->application().exitStatus(), 0);
  EXPECT_TRUE(pick({"Debug", "Reset Onboarding Status"}));
  EXPECT_EQ(defaults().exactBool("seenOnboarding"), false);
  EXPECT_TRUE(pick({"Debug", "Restart Orvane"}));
  // The restart notification is posted only after the menu has closed, which is what the test name
  // means by actions running after the menu closed.
  EXPECT_TRUE(mac->trace().inOrder({"menu.pick Debug > Restart Orvane", "statusItem.menu close", "post restartOrvane"}));

  // Disabled items and submenus cannot be chosen.
  EXPECT_FALSE(pick({"No compatible displays"}));
  EXPECT_FALSE(pick({"Ring Light"}));
  EXPECT_FALSE(pick({"Ring Light", "Size"}));
}

TEST_F(StatusMenuTest, RightClickTogglesWithoutAMenu) {
  mac->traceNotifications({std::string(names::clickedToggleInMenuBar)});
  // A right click toggles the boost and posts the toggle notification once without opening a menu;
  // the second click toggles it back.
  item()->clickRight();
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_TRUE(item()->openedMenus().empty());
  EXPECT_EQ(mac->trace().withPrefix("post clickedToggleInMenuBar").size(), 1u);
  item()->clickRight();
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_TRUE(item()->openedMenus().empty());
}

TEST_F(StatusMenuTest, ShortcutsPickedFromTheMenuToggle) {
  // Two stored screens make the boost item read "Enable Orvane", so it can be picked.
  defaults().set("numberOfScreensAvailable", 2);
  mac->traceNotifications({std::string(names::clickedEclipseInMenuBar)});
  EXPECT_TRUE(pick({"Enable Orvane"}));
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_TRUE(pick({"Enable Eclipse"}));
  // Picking the Eclipse item posts its notification once, and the reopened menu then shows the
  // disable title.
  EXPECT_EQ(mac->trace().withPrefix("post clickedEclipseInMenuBar").size(), 1u);
  EXPECT_TRUE(hasLine(openMenu(), "Disable Eclipse  [⌃⌥⌘D]"));
}

TEST_F(StatusMenuTest, EngineUpdateRebuildsTheOpenMenuInPlace) {
  defaults().set("numberOfScreensAvailable", 2);
  std::string before, during;
  std::uint64_t versionBefore = 0, versionDuring = 0;
  const platform::Menu* menuBefore = nullptr;
  openMenu([&](sim::SimMenuSession& session) {
    before = session.text();
    versionBefore = session.menu().version();
    menuBefore = &session.menu();
    // The engine's own work (posted, so it runs while the menu tracks) switches the boost on.
    mac->loop().post([this] { engine->requestEnable(false); });
    // Advancing by zero ticks runs the tasks that are already due, including the one posted just
    // above.
    session.advance(platform::Ticks{0});
    during = session.text();
    versionDuring = session.menu().version();
    EXPECT_EQ(&session.menu(), menuBefore);  // the same menu, changed in place
  });
  EXPECT_TRUE(hasLine(before, "Enable Orvane  [⌃⌥⌘V]"));
  EXPECT_TRUE(hasLine(during, "Disable Orvane  [⌃⌥⌘V]"));
  // A higher version number shows that the menu object itself was rebuilt in place, not swapped
  // for another.
  EXPECT_GT(versionDuring, versionBefore);

  // Closed: an update has no menu to rebuild.
  const auto opened = item()->openedMenus().size();
  // With the menu closed there is nothing attached to rebuild, so the update must neither attach a
  // menu nor count as an opening.
  mac->center().post(std::string(names::orvaneStatusUpdated));
  EXPECT_EQ(item()->menu(), nullptr);
  EXPECT_EQ(item()->openedMenus().size(), opened);
}

TEST_F(StatusMenuTest, DefaultModeTimersWaitWhileTheMenuIsOpen) {
  defaults().set("numberOfScreensAvailable", 2);
  auto& mailbox = mac->preferences().suite(ControlMailbox::kSuiteName);
  openMenu([&](sim::SimMenuSession& session) {
    // A state request written to the control mailbox while the menu is open must wait: three
    // seconds inside the session leave it unread.
    mailbox.set(ControlMailbox::kStateKey, "enable");
    session.advance(std::chrono::seconds(3));
    EXPECT_TRUE(mailbox.object(ControlMailbox::kStateKey).has_value());
  });
  // One second after the menu closes, the request has been taken out of the mailbox and the boost
  // is wanted.
  mac->advance(std::chrono::seconds(1));
  EXPECT_FALSE(mailbox.object(ControlMailbox::kStateKey).has_value());
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
}

TEST_F(StatusMenuTest, DockMenu) {
  const auto dock = delegate->applicationDockMenu();
  // No "No compatible displays" test here, and the second item has no key equivalent.
  EXPECT_EQ(platform::describeMenu(*dock), "Enable Orvane  [⌃⌥⌘V]\nOpen Orvane Preferences\n");

  // "Open Orvane Preferences" opens the status menu.
  EXPECT_TRUE(mac->statusBar().choose(*dock, {"Open Orvane Preferences"}));
  // Choosing the Dock item records exactly one opening of the status menu, whose text includes the
  // no-displays line.
  ASSERT_EQ(item()->openedMenus().size(), 1u);
  EXPECT_TRUE(hasLine(item()->openedMenus()[0], "(No compatible displays)"));

  EXPECT_TRUE(mac->statusBar().choose(*dock, {"Enable Orvane"}));
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  // The Dock menu is rebuilt on each request, so its first title now reads as a disable.
  EXPECT_EQ(platform::describeMenu(*delegate->applicationDockMenu()),
            "Disable Orvane  [⌃⌥⌘V]\nOpen Orvane Preferences\n");
}

// Requests to open the menu while it is open (the Dock menu's "Open Orvane Preferences", a
// launcher's, however many) open nothing inside it: they never stack menus. Once the menu has
// closed, a request made while its chosen action runs opens the attached menu once more.
TEST_F(StatusMenuTest, OpeningFromTheDockWhileOpenDoesNothing) {
  const auto dock = delegate->applicationDockMenu();
  int sessions = 0;
  mac->trace().clear();
  openMenu([&](sim::SimMenuSession& session) {
    // Only the first session runs the requests; a second call would mean a menu had opened inside
    // the open one.
    if (++sessions > 1) return;  // a menu opened inside the open one
    const platform::Menu* open = &session.menu();
    // Three Dock requests and one direct call are made while the menu is open; none may open
    // another menu or replace the attached one.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(mac->statusBar().choose(*dock, {"Open Orvane Preferences"}));
    delegate->openOrvaneMenuFromDock();
    EXPECT_TRUE(session.isOpen());
    EXPECT_EQ(item()->menu(), open);
  });
  // Only one session, one recorded opening and one detach: none of the four requests opened
  // anything.
  EXPECT_EQ(sessions, 1);
  EXPECT_EQ(item()->openedMenus().size(), 1u);
  EXPECT_EQ(item()->menu(), nullptr);
  EXPECT_EQ(mac->trace().withPrefix("statusItem.menu open").size(), 1u);
  EXPECT_EQ(mac->trace().withPrefix("statusItem.menu detach").size(), 1u);

  // Picking the Eclipse item posts this notification, and the observer turns it into an open
  // request that arrives after the menu has closed.
  auto request =
      mac->center().addObserver(names::clickedEclipseInMenuBar,
                                [&](const platform::Notification&) { delegate->openOrvaneMenuFromDock(); });
  std::vector<const platform::Menu*> menus;
  openMenu([&](sim::SimMenuSession& session) {
    menus.push_back(&session.menu());
    if (menus.size() == 1) {
      EXPECT_TRUE(session.pick({"Enable Eclipse"}));
    }
  });
  // The request made during the picked action reopens the menu once, and it is the same menu
  // object as before.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1], menus[0]);
  EXPECT_EQ(item()->menu(), nullptr);
}

TEST_F(StatusMenuTest, IconTable) {
  struct Case {
    std::optional<float> brightness;  // reported, when set
    bool on;
    const char* appearance;
    const char* image;
    bool isTemplate;
  };
  // The off rows pin the brightness steps: up to 0.5 gives min-50, above 0.5 up to 0.75 gives
  // min-70, and above 0.75 gives min-90. A post with no brightness keeps the last value, so that
  // row stays at min-90. When on, only the light appearance gives the black template image; dark
  // and other names give the coloured non-template image.
  const Case cases[] = {
      {0.0f, false, sim::SimStatusBar::kDarkAppearance, "orvane-sun.min-50", true},
      {0.5f, false, sim::SimStatusBar::kDarkAppearance, "orvane-sun.min-50", true},
      {0.5001f, false, sim::SimStatusBar::kLightAppearance, "orvane-sun.min-70", true},
      {0.75f, false, sim::SimStatusBar::kDarkAppearance, "orvane-sun.min-70", true},
      {0.7501f, false, sim::SimStatusBar::kDarkAppearance, "orvane-sun.min-90", true},
      {std::nullopt, false, sim::SimStatusBar::kDarkAppearance, "orvane-sun.min-90", true},  // kept
      {0.3f, true, sim::SimStatusBar::kDarkAppearance, "orvane-icon-colored", false},
      {0.3f, true, sim::SimStatusBar::kLightAppearance, "orvane-icon-colored-black", true},
      {0.3f, true, "NSAppearanceNameAqua", "orvane-icon-colored", false},
  };
  // At launch the icon is uncoloured with brightness 0, which the table maps to min-50.
  EXPECT_EQ(item()->imageName(), "orvane-sun.min-50");  // at launch: uncoloured, brightness 0
  EXPECT_EQ(item()->imageSize(), (platform::Size{22, 22}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    item()->setAppearanceName(c.appearance);
    engine->setOrvaneState(c.on ? OrvaneState::on : OrvaneState::off);
    platform::UserInfo info;
    // The brightness is put in the user info only when the row has one, so the nullopt row posts
    // an empty user info.
    if (c.brightness) info[std::string(names::brightnessKey)] = *c.brightness;
    mac->center().post(std::string(names::regularBrightnessUpdated), {}, info);
    EXPECT_EQ(item()->imageName(), c.image);
    EXPECT_EQ(item()->imageIsTemplate(), c.isTemplate);
  }
  // A brightness that is not a Float is not stored.
  engine->setOrvaneState(OrvaneState::off);
  mac->center().post(std::string(names::regularBrightnessUpdated), {},
                     {{std::string(names::brightnessKey), 0.9f}});
  // The second post carries a double, not a float; the icon stays at the 0.9 step, so the double
  // was ignored.
  mac->center().post(std::string(names::regularBrightnessUpdated), {},
                     {{std::string(names::brightnessKey), 0.2}});
  EXPECT_EQ(item()->imageName(), "orvane-sun.min-90");
}

TEST_F(StatusMenuTest, MissingIconKeepsTheOldImageAndStillSetsTheTemplateFlag) {
  item()->setAppearanceName(sim::SimStatusBar::kDarkAppearance);
  // Removing the coloured image makes the switch to the on icon fail.
  mac->windows().setNamedImage("orvane-icon-colored", std::nullopt);
  engine->setOrvaneState(OrvaneState::on);
  mac->center().post(std::string(names::orvaneStatusUpdated));
  // The old image name is kept, but the template flag is still updated to the on state's false,
  // and the failure is written to the system log.
  EXPECT_EQ(item()->imageName(), "orvane-sun.min-50");
  EXPECT_FALSE(item()->imageIsTemplate());
  EXPECT_EQ(systemLog().back(), "🔆 could not find image to make menu bar button ");
}

// Builds the app by hand, without the fixture, so the status bar can be told to have no buttons
// before the item is created.
TEST(StatusItemWithoutButton, NoIconNoClicksObserversStillRun) {
  auto mac = std::make_unique<sim::SimMac>();
  ScopedTechnicalLogEnvironment log{{&mac->files(), &mac->loop()}};
  auto engine = OrvaneMain::create(mac->platform());
  mac->statusBar().setButtonsMissing(true);
  AppDelegate delegate(mac->platform(), engine);
  delegate.createMenuBarItem();
  delegate.addObservers();
  EXPECT_EQ(mac->application().systemLogLines(),
            (std::vector<std::string>{"🔆 Creating Menu Bar Item", "🔆 Could not find menu bar item button"}));
  auto item = mac->statusBar().item();
  // With no button, clicks neither set an image nor toggle the boost.
  item->clickLeft();
  item->clickRight();
  EXPECT_TRUE(item->imageName().empty());
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_FALSE(delegate.statusItem().isLightMenuBar());
  mac->center().post(std::string(names::regularBrightnessUpdated), {},
                     {{std::string(names::brightnessKey), 0.9f}});
  // The brightness observer still stores a float brightness even though no icon can show it.
  EXPECT_FLOAT_EQ(delegate.statusItem().regularBrightness(), 0.9f);
}

}  // namespace
}  // namespace orvane::testing

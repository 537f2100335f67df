// The settings window on the desktop: a toolbar of the four panes over the pane shown, which
// the toolbar switches and the window keeps.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "Orvane/Shell/SettingsWindowController.h"
#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "support/QuickScreens.h"
#include "ScreenFixture.h"

namespace orvane::testing {
namespace {

class SettingsWindowScreenshotTest : public ::testing::Test, public ScreenFixture {
 protected:
  SettingsWindowController controller{harness.settingsWindows(), mac.application(), views,
                                      SettingsWindowController::applicationPanes()};

  platform::desktop::QmlScreenView& toolbar() {
    auto& window = static_cast<platform::desktop::DesktopWindow&>(*controller.window());
    return *quickScreenOf(window.toolbar()->nativeContent());
  }
  // A click on a toolbar item; the window hears of it on the main loop.
  void click(const QString& title, const std::string& identifier) {
    ASSERT_TRUE(harness.click(*controller.window(), title));
    ASSERT_TRUE(spinUntil([&] { return controller.selectedPane() == identifier; })) << identifier;
  }
};

TEST_F(SettingsWindowScreenshotTest, TheToolbarSwitchesPanesAndTheWindowKeepsTheLastOne) {
  controller.show();
  ASSERT_EQ(controller.selectedPane(), "general");
  auto window = controller.window();
  const Screenshot general = harness.capture(*window, "settings-window");
  for (const char* title : {"General", "Shortcuts", "Automations", "About"})
    EXPECT_TRUE(general.shows(title)) << title;
  EXPECT_TRUE(general.shows("Launch at Login:"));
  EXPECT_EQ(general.image.width(), 450);
  // The toolbar over the pane: its symbols' grey, its bottom line, then the pane.
  const double toolbarHeight =
      window->frame().height - window->contentRectForFrameRect(window->frame()).height;
  EXPECT_GT(toolbarHeight, 40);
  EXPECT_GT(general.inkIn({0, 0, 450, static_cast<int>(toolbarHeight) - 2}), 200);
  EXPECT_EQ(window->props().title, "General");

  click("About", "about");
  EXPECT_EQ(controller.selectedPane(), "about");
  EXPECT_EQ(window->props().title, "About");
  const Screenshot about = harness.capture(*window, "settings-window-about");
  EXPECT_TRUE(about.shows("Orvane on Twitter"));
  EXPECT_FALSE(about.shows("Launch at Login:"));
  EXPECT_EQ(toolbar().model().property("selected"), platform::ViewValue(std::string("about")));

  // Closed and shown again: the last pane comes back.
  window->close();
  controller.show();
  EXPECT_EQ(controller.selectedPane(), "about");
  EXPECT_TRUE(harness.capture(*window, "settings-window-again").shows("Orvane on Twitter"));

  click("Shortcuts", "shortcuts");
  const Screenshot shortcutsPane = harness.capture(*window, "settings-window-shortcuts");
  EXPECT_TRUE(shortcutsPane.shows("Toggle Eclipse:")) << shortcutsPane.texts.join(" | ").toStdString();
}

// A closed settings window lets go of its Qt Quick windows and the QML engine, never of the
// panes' models: shown again, the panes show what they held, and their mirrors, already loaded,
// act no second time (no second "restartOrvane" for a display filter stored before, no second
// switch of the Dock icon).
TEST_F(SettingsWindowScreenshotTest, ClosedAndShownAgainThePanesKeepTheirModelsAndActNoSecondTime) {
  auto& standard = mac.preferences().standard();
  standard.set("useDisplayTypes", platform::PrefValue(std::string("Only External Displays")));
  standard.set("showDockIcon", platform::PrefValue(true));
  int restarts = 0;
  const platform::Observation restartsHeard =
      mac.center().addObserver("restartOrvane", [&](const platform::Notification&) { ++restarts; });

  controller.show();
  auto window = controller.window();
  EXPECT_TRUE(harness.capture(*window, "settings-window-stored").shows("Only External Displays"));
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(activation.policies, std::vector<platform::ActivationPolicy>{platform::ActivationPolicy::Regular});
  const platform::ViewModel* general = &quickScreenOf(controller.paneView("general"))->model();

  for (int opening = 0; opening < 2; ++opening) {
    window->close();
    ASSERT_TRUE(spinUntil([&] { return !harness.qml().hasEngine(); }));
    controller.show();
    const Screenshot again = harness.capture(*window, "settings-window-stored-again");
    EXPECT_TRUE(again.shows("Only External Displays"));
    EXPECT_TRUE(harness.qml().hasEngine());
  }
  EXPECT_EQ(&quickScreenOf(controller.paneView("general"))->model(), general);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(activation.policies, std::vector<platform::ActivationPolicy>{platform::ActivationPolicy::Regular});
}

}  // namespace
}  // namespace orvane::testing

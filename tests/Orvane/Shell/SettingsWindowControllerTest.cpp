/*
 * Drives the settings window controller on the simulated Mac. The fixture builds one controller
 * over the simulated settings-window system, the application and a view factory that records each
 * kind it is asked for, using the application's own pane list. The tests check the toolbar items
 * the window gets, that pane views are all made before any show, how show selects and later
 * restores a pane, and that switching panes keeps the window's top-left corner.
 */
#include "Orvane/Shell/SettingsWindowController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Sim/SimMac.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;

// Counts the views it makes.
class CountingViews final : public ScreenViewFactory {
 public:
  // The real view comes from PlaceholderScreenViews. This class only notes the kind, so tests can
  // count how often each pane's view is built.
  explicit CountingViews(platform::WindowSystem& windows) : placeholders_(windows) {}
  platform::ViewRef makeView(ScreenKind kind, std::shared_ptr<HostWindowRef> windowRef) override {
    made.push_back(kind);
    return placeholders_.makeView(kind, std::move(windowRef));
  }
  std::vector<ScreenKind> made;

 private:
  PlaceholderScreenViews placeholders_;
};

class SettingsWindowTest : public ::testing::Test {
 protected:
  // The constructor body runs after all members, controller included, have been built, so the
  // display is added only once the window already exists.
  SettingsWindowTest() { mac->addBuiltInXdr(); }

  // The tests assume the controller caused exactly one settings window, the first one made.
  sim::SimSettingsWindow& simWindow() { return *mac->settingsWindows().made().at(0); }

  // Declaration order is construction order: mac must come before views and controller, which take
  // references into it.
  std::unique_ptr<sim::SimMac> mac = std::make_unique<sim::SimMac>();
  CountingViews views{mac->windows()};
  SettingsWindowController controller{mac->settingsWindows(), mac->application(), views,
                                      SettingsWindowController::applicationPanes()};
};

TEST_F(SettingsWindowTest, FourPanesInOrderWithTheirToolbarItems) {
  ASSERT_EQ(mac->settingsWindows().made().size(), 1u);
  const auto& items = simWindow().items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], (platform::SettingsToolbarItem{"general", "General", "gearshape.2.fill", "General Preferences"}));
  EXPECT_EQ(items[1], (platform::SettingsToolbarItem{"shortcuts", "Shortcuts", "keyboard.fill", "Keyboard Shortcuts"}));
  EXPECT_EQ(items[2], (platform::SettingsToolbarItem{"automations", "Automations", "battery.100", "Automations"}));
  EXPECT_EQ(items[3], (platform::SettingsToolbarItem{"about", "About", "sun.max", "About"}));
  // 450 matches the default width the catalogue gives every pane kind.
  for (const auto& pane : controller.panes()) EXPECT_EQ(pane.contentWidth, 450);
  // Every pane's view is made once, with the window, and kept.
  EXPECT_THAT(views.made, ElementsAre(ScreenKind::generalPane, ScreenKind::shortcutsPane, ScreenKind::automationsPane,
                                      ScreenKind::aboutPane));
  // Building the window does not show it; only show() does.
  EXPECT_FALSE(controller.window()->isVisible());
}

TEST_F(SettingsWindowTest, ShowOpensTheFirstPaneThenTheLastOneShown) {
  controller.show();
  EXPECT_EQ(controller.selectedPane(), "general");
  EXPECT_EQ(simWindow().selectedItem(), "general");
  EXPECT_EQ(controller.window()->props().title, "General");
  EXPECT_TRUE(controller.window()->isVisible());
  EXPECT_EQ(mac->application().activations(), 1);
  // The width is checked on the content rect derived from the frame, since that is the area the
  // pane's 450 applies to.
  EXPECT_EQ(controller.window()->contentRectForFrameRect(controller.window()->frame()).width, 450);

  ASSERT_TRUE(simWindow().click("about"));
  // The click's effects are checked only after runReady has run the queued work.
  mac->runReady();
  EXPECT_EQ(controller.window()->props().title, "About");
  const auto about = controller.paneView("about");
  EXPECT_EQ(controller.window()->contentView(), about);

  // Closed and shown again: the same window, the pane last shown, the same view.
  const auto window = controller.window();
  // Closing does not drop the window. show() hands back the same object, and the view count still
  // being 4 proves that no pane view was rebuilt.
  window->close();
  controller.show();
  EXPECT_EQ(controller.window(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(controller.selectedPane(), "about");
  EXPECT_EQ(window->contentView(), about);
  EXPECT_EQ(views.made.size(), 4u);
}

TEST_F(SettingsWindowTest, ASwitchKeepsTheTopLeftCornerAndUnknownPanesDoNothing) {
  controller.show();
  const auto window = controller.window();
  // Frame x 200, y 300, w 450, h 328 puts the top edge at 300 + 328 = 628. A switch must keep minX
  // 200 and maxY 628 even if the height changes.
  window->setFrame({200, 300, 450, 328}, true);
  controller.selectPane("shortcuts");
  EXPECT_EQ(window->frame().minX(), 200);
  EXPECT_EQ(window->frame().maxY(), 628);
  // An unknown identifier leaves the current selection as it was.
  controller.selectPane("nonsense");
  EXPECT_EQ(controller.selectedPane(), "shortcuts");
}

}  // namespace
}  // namespace orvane

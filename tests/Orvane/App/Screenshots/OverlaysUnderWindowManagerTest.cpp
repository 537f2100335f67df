// Orvane's overlays (Eclipse's shade, the brightness indicator) under a real window manager
// (openbox) and a compositor, as on a desktop: they are left to no window manager, so they take
// neither the mouse nor the focus, are listed nowhere and stay above every window it keeps.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <memory>

#include "support/desktop/RealWindowManager.h"
#include "support/desktop/XDesktopClient.h"
#include "DesktopAppFixture.h"
#include "Orvane/Shell/SettingsWindowController.h"
#include "Orvane/Shell/StatusItemController.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "ScreenshotHarness.h"

namespace orvane::testing {
namespace {

using platform::desktop::DesktopWindow;

constexpr const char* kSeen = R"({"seenOnboarding": true, "seenV2Onboarding": true})";

// The X window of the program's shown window that the test picks; 0 while it has none.
template <typename Pick>
unsigned long shownWindow(DesktopAppFixture& app, Pick pick) {
  for (const auto& window : app.desktop->windows().liveWindows()) {
    auto* qwindow = window->qwindow();
    if (qwindow != nullptr && qwindow->isVisible() && pick(*window)) return qwindow->winId();
  }
  return 0;
}
// Eclipse's shade over the whole screen; the brightness indicator.
bool isShade(const DesktopWindow& window) {
  return window.props().ignoresMouseEvents && window.frame().width >= 1280 && window.frame().height >= 800;
}
bool isIndicator(const DesktopWindow& window) {
  return window.identifier().starts_with("orvane-ui-");
}
unsigned long xWindowOf(const platform::WindowRef& window) {
  auto* qwindow = window ? static_cast<DesktopWindow&>(*window).qwindow() : nullptr;
  return qwindow != nullptr && qwindow->isVisible() ? qwindow->winId() : 0;
}

bool contains(const std::vector<unsigned long>& windows, unsigned long window) {
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

class OverlaysUnderWindowManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    windowManager_ = new RealWindowManager();
    compositor_ = new QProcess();
    compositor_->start("xcompmgr", {});
  }
  static void TearDownTestSuite() {
    compositor_->terminate();
    compositor_->waitForFinished();
    delete compositor_;
    delete windowManager_;
  }
  void SetUp() override {
    ASSERT_TRUE(windowManager_->started()) << "openbox is missing (scripts/setup installs it)";
    ASSERT_TRUE(compositor_->waitForStarted()) << "xcompmgr is missing (scripts/setup installs it)";
    ASSERT_TRUE(user.isOpen());
    user.openProbe();
    // Another program's window, active (a window manager that has just started may not
    // activate what it maps).
    editor = user.openWindow("editor", 200, 200, 600, 400);
    ASSERT_TRUE(spinUntil([&] { return user.isViewable(editor); }));
    ASSERT_TRUE(activate(editor));
  }

  // Activates the window as a task bar does, until the window manager has: asked again now and
  // then, since a program still activating a window of its own may take the focus back once.
  bool activate(unsigned long window) {
    QElapsedTimer sinceAsked;
    return spinUntil([&] {
      if (user.activeWindow() == window) return true;
      if (!sinceAsked.isValid() || sinceAsked.elapsed() > 500) {
        user.requestActivation(window);
        sinceAsked.start();
      }
      return false;
    });
  }

  // The window manager has handled what reached it so far (the focus left alone): a focus theft
  // that follows an overlay's mapping would be over.
  bool windowManagerRoundTrip() {
    user.moveProbe();
    return spinUntil([&] { return user.probeMoved(); });
  }

  static RealWindowManager* windowManager_;
  static QProcess* compositor_;
  XDesktopClient user;
  unsigned long editor = 0;
};

RealWindowManager* OverlaysUnderWindowManager::windowManager_ = nullptr;
QProcess* OverlaysUnderWindowManager::compositor_ = nullptr;

TEST_F(OverlaysUnderWindowManager, EclipseLetsClicksThroughTakesNoFocusAndStaysAboveWindowsActivatedLater) {
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, kSeen);
  const int x = 400, y = 300;  // inside the editor
  unsigned long shadeWindow = 0;
  const auto eclipseOn = [&] {
    app.delegate().statusItem().toggleEclipse();
    return spinUntil([&] {
      shadeWindow = shownWindow(app, isShade);
      return shadeWindow != 0 && user.isViewable(shadeWindow) && user.covers(shadeWindow, x, y);
    });
  };
  ASSERT_TRUE(eclipseOn());
  ASSERT_TRUE(user.isAbove(shadeWindow, editor));
  ASSERT_TRUE(windowManagerRoundTrip());
  EXPECT_EQ(user.activeWindow(), editor);

  // A click where the shade lies reaches the window beneath it.
  user.pressesIn(editor);
  user.click(x, y);
  EXPECT_TRUE(spinUntil([&] { return user.pressesIn(editor) > 0; }));
  EXPECT_EQ(user.activeWindow(), editor);
  EXPECT_FALSE(contains(user.clientList(), shadeWindow));

  // The settings window opens activated, under the shade; so does the editor, activated again
  // from the task bar.
  app.delegate().showPreferences();
  const auto settings = app.delegate().preferencesWindowController()->window();
  unsigned long settingsWindow = 0;
  // Active for the window manager and for Qt (whose request to activate it went out once the
  // window was mapped, before it heard of its focus).
  ASSERT_TRUE(spinUntil([&] {
    settingsWindow = xWindowOf(settings);
    return settingsWindow != 0 && user.activeWindow() == settingsWindow &&
           static_cast<DesktopWindow&>(*settings).qwindow()->isActive();
  }));
  EXPECT_TRUE(spinUntil([&] { return user.isAbove(shadeWindow, settingsWindow); }));
  ASSERT_TRUE(activate(editor));
  EXPECT_TRUE(spinUntil(
      [&] { return user.isAbove(shadeWindow, editor) && user.isAbove(shadeWindow, settingsWindow); }));
  EXPECT_TRUE(contains(user.clientList(), settingsWindow));
  EXPECT_FALSE(contains(user.clientList(), shadeWindow));

  // Eclipse again, its shade now the program's newest window: activating the program activates
  // the settings window, the newest it has that takes the keyboard.
  app.delegate().statusItem().toggleEclipse();
  ASSERT_TRUE(spinUntil([&] { return shownWindow(app, isShade) == 0; }));
  ASSERT_TRUE(eclipseOn());
  ASSERT_TRUE(windowManagerRoundTrip());
  EXPECT_EQ(user.activeWindow(), editor) << "settings " << settingsWindow << ", shade " << shadeWindow;
  app.desktop->application().activate(true);
  EXPECT_TRUE(spinUntil([&] { return user.activeWindow() == settingsWindow; }));
  EXPECT_TRUE(spinUntil([&] { return user.isAbove(shadeWindow, settingsWindow); }));
}

TEST_F(OverlaysUnderWindowManager, TheIndicatorTakesNoFocusAtAnEnable) {
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, kSeen);
  // The launch-time enable shows it; so does each enable after.
  for (int enable = 0; enable < 2; ++enable) {
    unsigned long indicatorWindow = 0;
    ASSERT_TRUE(spinUntil([&] {
      indicatorWindow = shownWindow(app, isIndicator);
      return indicatorWindow != 0 && user.isViewable(indicatorWindow);
    })) << "enable "
        << enable;
    ASSERT_TRUE(windowManagerRoundTrip());
    EXPECT_EQ(user.activeWindow(), editor);
    EXPECT_FALSE(contains(user.clientList(), indicatorWindow));
    EXPECT_TRUE(user.isAbove(indicatorWindow, editor));
    // Off (the indicator's window goes), then on again.
    app.delegate().toggleOrvane();
    ASSERT_TRUE(spinUntil([&] { return shownWindow(app, isIndicator) == 0; })) << "enable " << enable;
    app.delegate().toggleOrvane();
  }
}

}  // namespace
}  // namespace orvane::testing

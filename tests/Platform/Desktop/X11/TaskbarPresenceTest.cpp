/*
 * Checks that the activation policy decides whether the application's windows and alerts carry
 * _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, read from the X server. The fixture
 * wires the shell's objects to one main loop and display handle. One TaskbarPresence is shared by
 * the windows, the alerts and the application, so a policy change on the application reaches both
 * kinds of window. Regular lists windows, while Accessory and Prohibited hide them from both
 * lists. Each check also confirms that states Qt sets itself stay beside the skip states.
 */
#include "Platform/Desktop/X11/TaskbarPresence.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

#include "../DesktopTestSupport.h"
#include "../FakeWindowManager.h"
#include "Platform/Desktop/Ui/DesktopAlerts.h"
#include "Platform/Desktop/DesktopApplication.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"
#include "support/desktop/XWindowFacts.h"

using namespace std::chrono_literals;
using namespace orvane::platform;
using namespace orvane::platform::desktop;
using orvane::testing::spinUntil;

namespace {

constexpr const char* kSkipTaskbar = "_NET_WM_STATE_SKIP_TASKBAR";
constexpr const char* kSkipPager = "_NET_WM_STATE_SKIP_PAGER";

// The application as the shell drives it: its policy, its windows and alerts.
class TaskbarPresenceTest : public ::testing::Test {
 protected:
  // A titled window kept above the others (Qt then puts states of its own in the property).
  WindowRef showWindow() {
    WindowInit init;
    init.contentRect = {100, 100, 400, 300};
    init.screen = screens.mainScreen();
    init.styleMask = 1;  // titled
    auto window = windows.createWindow(init);
    auto props = window->props();
    // The tests expect _NET_WM_STATE_ABOVE from this level, a state that comes from Qt rather than
    // from the taskbar code.
    props.level = 3;
    props.title = "Orvane Settings";
    window->setProps(props);
    window->makeKeyAndOrderFront();
    return window;
  }

  // _NET_WM_STATE as the X server holds it.
  std::vector<std::string> states(const QWindow* window) {
    const auto facts = orvane::testing::readXWindowFacts(x.display(), window->winId());
    // A window whose facts cannot be read yields no states, so skipsNone holds for it and
    // skipsBoth fails.
    return facts ? facts->netWmState : std::vector<std::string>{};
  }
  static bool has(const std::vector<std::string>& states, const char* atom) {
    return std::find(states.begin(), states.end(), atom) != states.end();
  }
  static bool skipsBoth(const std::vector<std::string>& s) { return has(s, kSkipTaskbar) && has(s, kSkipPager); }
  // A window with only SKIP_TASKBAR satisfies neither check, so a half-applied change never
  // passes.
  static bool skipsNone(const std::vector<std::string>& s) { return !has(s, kSkipTaskbar) && !has(s, kSkipPager); }

  // Members are built in declaration order: the loop and display first, then taskbar, before the
  // windows, alerts and application that take it. They are destroyed in reverse order.
  QtMainLoop loop;
  XDisplayHandle x;
  DesktopScreens screens{loop, x};
  TaskbarPresence taskbar{x};
  DesktopWindows windows{screens, x, ORVANE_TEST_RESOURCES, &taskbar};
  DesktopAlerts alerts{loop, &taskbar};
  DesktopApplication application{windows, taskbar};
};

TEST_F(TaskbarPresenceTest, AWindowShownUnderEachPolicyIsListedOnlyWhileRegular) {
  // The policy is set before each window is shown, so its states come from the window's first
  // mapping, not from a later change.
  for (const auto policy : {ActivationPolicy::Regular, ActivationPolicy::Accessory, ActivationPolicy::Prohibited}) {
    SCOPED_TRACE(static_cast<int>(policy));
    application.setActivationPolicy(policy);
    auto window = showWindow();
    const QWindow* qw = static_cast<DesktopWindow&>(*window).qwindow();
    ASSERT_NE(qw, nullptr);
    // Reading the property before exposure could see the window before it is mapped.
    ASSERT_TRUE(spinUntil([&] { return qw->isExposed(); }));
    const auto s = states(qw);
    EXPECT_TRUE(has(s, "_NET_WM_STATE_ABOVE"));  // Qt's own states and ours live side by side
    if (policy == ActivationPolicy::Regular) {
      EXPECT_TRUE(skipsNone(s));
    } else {
      EXPECT_TRUE(skipsBoth(s));
    }
    window->close();
  }
}

TEST_F(TaskbarPresenceTest, APolicyChangeReachesTheWindowsAlreadyShownThroughTheWindowManager) {
  // Once a window is mapped, its _NET_WM_STATE changes are requests the window manager applies, so
  // the fake one is pumped on each try.
  orvane::testing::FakeWindowManager manager;
  // Each try pumps the manager, then requires exposure and the predicate. spinUntil gives false
  // when its limit runs out.
  const auto settle = [&](const QWindow* w, bool (*done)(const std::vector<std::string>&)) {
    return spinUntil([&] {
      manager.pump();
      return w->isExposed() && done(states(w));
    });
  };
  application.setActivationPolicy(ActivationPolicy::Regular);
  auto window = showWindow();
  const QWindow* qw = static_cast<DesktopWindow&>(*window).qwindow();
  ASSERT_NE(qw, nullptr);
  ASSERT_TRUE(settle(qw, skipsNone));

  // The Dock icon is hidden: the window leaves the task bar, and an alert shown now is never in it.
  application.setActivationPolicy(ActivationPolicy::Accessory);
  EXPECT_TRUE(settle(qw, skipsBoth)) << ::testing::PrintToString(states(qw));
  // This alert opens while the policy is already Accessory, so it must start out skipping both.
  alerts.beginSheet(window, {AlertStyle::Warning, "Orvane could not be enabled", "", {"OK"}}, nullptr);
  ASSERT_EQ(alerts.openDialogs().size(), 1u);
  const QWindow* dialog = alerts.openDialogs().front()->windowHandle();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(settle(dialog, skipsBoth)) << ::testing::PrintToString(states(dialog));

  // Shown again: both are listed, with Qt's states untouched.
  application.setActivationPolicy(ActivationPolicy::Regular);
  // Both windows must lose the skip states, while Qt's ABOVE and MODAL remain.
  EXPECT_TRUE(settle(qw, skipsNone)) << ::testing::PrintToString(states(qw));
  EXPECT_TRUE(settle(dialog, skipsNone)) << ::testing::PrintToString(states(dialog));
  EXPECT_TRUE(has(states(qw), "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(has(states(dialog), "_NET_WM_STATE_MODAL"));
}

}  // namespace

// Without a window manager no one hands the keyboard on when a window closes: an Orvane window
// that had the focus gives it back as it closes (to the window that had it before, else to the
// pointer), so that the global shortcuts keep working.
#include <gtest/gtest.h>

#include <QWindow>

#include "support/desktop/RealWindowManager.h"
#include "support/desktop/XDesktopClient.h"
#include "support/desktop/XWindowFacts.h"
#include "DesktopAppFixture.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Shell/SettingsWindowController.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "ScreenshotHarness.h"

#include <X11/keysym.h>

namespace orvane::testing {
namespace {

using platform::desktop::DesktopWindow;

TEST(FocusWithoutWindowManager, AClosedWindowGivesTheFocusBackAndTheShortcutsWork) {
  struct Case {
    const char* name;
    bool windowManagerEnded;
    bool earlierWindowStays;
  };
  for (const Case& c :
       {Case{"the earlier window stays", false, true}, Case{"the earlier window went away", false, false},
        Case{"a window manager ran and ended", true, true}}) {
    SCOPED_TRACE(c.name);
    if (c.windowManagerEnded) {
      // It leaves the root window naming its check window, which is gone.
      const RealWindowManager windowManager;
      ASSERT_TRUE(windowManager.started()) << "openbox is missing (scripts/setup installs it)";
    }
    XDesktopClient user;
    ASSERT_TRUE(user.isOpen());
    const unsigned long editor = user.openWindow("editor", 200, 200, 600, 400);
    ASSERT_TRUE(spinUntil([&] { return user.isViewable(editor); }));
    user.setInputFocus(editor);

    DesktopAppFixture app(ORVANE_TEST_RESOURCES, R"({"seenOnboarding": true, "seenV2Onboarding": true})");
    app.delegate().showPreferences();
    const auto window = app.delegate().preferencesWindowController()->window();
    auto& desktop = static_cast<DesktopWindow&>(*window);
    unsigned long settings = 0;
    ASSERT_TRUE(spinUntil([&] {
      settings =
          desktop.qwindow() != nullptr && desktop.qwindow()->isExposed() ? desktop.qwindow()->winId() : 0;
      return settings != 0 && user.isInside(user.inputFocus(), settings);
    }));
    if (!c.earlierWindowStays) user.destroyWindow(editor);

    ASSERT_TRUE(sendWindowManagerClose(settings));
    ASSERT_TRUE(spinUntil([&] { return window->isClosed(); }));
    const unsigned long expected = c.earlierWindowStays ? editor : XDesktopClient::kPointerRoot;
    EXPECT_TRUE(spinUntil([&] { return user.inputFocus() == expected; })) << "focus " << user.inputFocus();

    // Toggle Eclipse's chord (control + option + command + D) reaches the program.
    const auto eclipseEnabled = preference_keys::eclipseEnabled.in(app.platform->preferences.standard());
    ASSERT_FALSE(eclipseEnabled.get());
    user.chord(XK_d);
    EXPECT_TRUE(spinUntil([&] { return eclipseEnabled.get(); }));
  }
}

}  // namespace
}  // namespace orvane::testing

// Windows closed by the window manager (the title bar's button, Alt+F4: a WM_DELETE_WINDOW), in
// the whole program on the test's X server: each takes the program's own close, so its screen
// ends its work and a pane shown again loads what is stored.
#include <gtest/gtest.h>

#include <QPointer>
#include <QProcess>
#include <QWindow>

#include <string>

#include "DesktopAppFixture.h"
#include "Orvane/Shell/SettingsWindowController.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "Platform/Desktop/Quick/QmlViewModel.h"
#include "ScreenshotHarness.h"
#include "support/QuickScreens.h"
#include "support/desktop/XDesktopClient.h"
#include "support/desktop/XWindowFacts.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Shell/ShortcutRegistrar.h"

#include <X11/keysym.h>

namespace orvane::testing {
namespace {

using platform::desktop::DesktopWindow;
using platform::desktop::QmlScreenHost;
using platform::desktop::QmlViewModel;

constexpr const char* kSeen = R"({"seenOnboarding": true, "seenV2Onboarding": true})";

// The screen's adaptor in a view as it is now: its properties are the model's.
QPointer<QmlViewModel> adaptorOf(const platform::ViewRef& view) {
  auto* screen = quickScreenOf(view);
  return screen != nullptr ? QPointer<QmlViewModel>(&screen->adaptor()) : nullptr;
}

// Shown and on the screen, then closed by the window manager: true once the program closed it.
bool closeAsTheWindowManagerDoes(platform::Window& window) {
  auto& desktop = static_cast<DesktopWindow&>(window);
  if (!spinUntil([&] { return desktop.qwindow() != nullptr && desktop.qwindow()->isExposed(); })) return false;
  if (!sendWindowManagerClose(desktop.qwindow()->winId())) return false;
  return spinUntil([&] { return window.isClosed(); });
}

// Another program stores a value in the standard suite, by the preference files' protocol.
void storeFromAnotherProgram(const DesktopAppFixture& app, const char* key, const char* value, const char* type) {
  const int status = QProcess::execute(
      ORVANE_PREFERENCE_WRITER,
      {QString::fromStdString(app.preferencesFolder().string()), "com.quillmoss.orvane", key, value, type});
  ASSERT_EQ(status, 0) << key;
}

TEST(WindowManagerClose, TheOnboardingClosedDuringThePromptEndsAsByItsCloseButton) {
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, std::nullopt);  // a fresh install
  ASSERT_TRUE(spinUntil([&] { return app.delegate().windowRef_Onboarding() != nullptr; }));
  const auto window = app.delegate().windowRef_Onboarding()->window();
  ASSERT_TRUE(spinUntil([&] { return ScreenshotHarness::screensExposed(*window); }));
  const QPointer<QmlViewModel> onboarding = adaptorOf(window->contentView());
  ASSERT_FALSE(onboarding.isNull());
  ASSERT_TRUE(ScreenshotHarness::click(*window, "Get Started"));
  // The lift-off page asks for the brightness to be raised.
  ASSERT_TRUE(spinUntil([&] { return onboarding->value("showExplanation").toBool(); }));

  ASSERT_TRUE(closeAsTheWindowManagerDoes(*window));
  // As its close button: both onboardings seen, and the screen's work ends at once (its model
  // says so until it goes with its view, at the next turn of the event loop).
  auto& standard = app.platform->preferences.standard();
  EXPECT_EQ(standard.exactBool("seenOnboarding"), true);
  EXPECT_EQ(standard.exactBool("seenV2Onboarding"), true);
  EXPECT_TRUE(onboarding.isNull() || !onboarding->value("live").toBool());
  EXPECT_TRUE(spinUntil([&] { return onboarding.isNull(); }));
  EXPECT_EQ(static_cast<DesktopWindow&>(*window).qwindow(), nullptr);
}

TEST(WindowManagerClose, TheSettingsWindowReopensWithItsPanesLoadedFromWhatIsStored) {
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, kSeen);
  int restarts = 0;
  auto restartObservation =
      app.platform->center.addObserver("restartOrvane", [&](const platform::Notification&) { ++restarts; });
  app.delegate().showPreferences();
  auto* settings = app.delegate().preferencesWindowController();
  ASSERT_NE(settings, nullptr);
  const auto window = settings->window();
  ASSERT_TRUE(spinUntil([&] { return ScreenshotHarness::screensExposed(*window); }));
  const auto general = settings->paneView("general");
  const QPointer<QmlViewModel> pane = adaptorOf(general);
  ASSERT_FALSE(pane.isNull());
  ASSERT_TRUE(ScreenshotHarness::click(*window, "Sync Brightness"));
  auto& standard = app.platform->preferences.standard();
  ASSERT_EQ(standard.exactBool("syncBrightness"), true);
  ASSERT_EQ(pane->value("syncBrightness").toBool(), true);
  const int restartsBefore = restarts;

  ASSERT_TRUE(closeAsTheWindowManagerDoes(*window));
  EXPECT_EQ(general->window(), nullptr);  // the pane left the window
  storeFromAnotherProgram(app, "syncBrightness", "false", "bool");
  storeFromAnotherProgram(app, "useDisplayTypes", "Only External Displays", "text");

  // Reopened: the pane shows what is stored now, and the other display filter asks the engine
  // to restart.
  app.delegate().showPreferences();
  ASSERT_TRUE(spinUntil([&] { return ScreenshotHarness::screensExposed(*window); }));
  // (The pane's Qt Quick screen was let go of with the window; it is made anew on the same model.)
  const QPointer<QmlViewModel> reopened = adaptorOf(general);
  ASSERT_FALSE(reopened.isNull());
  EXPECT_EQ(reopened->value("syncBrightness").toBool(), false);
  EXPECT_EQ(reopened->value("useDisplayTypes").toString(), "Only External Displays");
  EXPECT_EQ(restarts, restartsBefore + 1);
  EXPECT_NE(ScreenshotHarness::itemShowing(*window, "Only External Displays"), nullptr);
  restartObservation.reset();
}

TEST(WindowManagerClose, TheSupportWindowLetsGoOfItsScreen) {
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, kSeen);
  app.delegate().showSupport();
  const auto window = app.delegate().windowRef_Support()->window();
  std::weak_ptr<platform::View> content = window->contentView();
  QPointer<QmlViewModel> support = adaptorOf(content.lock());
  ASSERT_FALSE(support.isNull());
  ASSERT_TRUE(closeAsTheWindowManagerDoes(*window));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->contentView(), nullptr);
  // The screen goes with its view once the event loop turns.
  EXPECT_TRUE(spinUntil([&] { return content.expired() && support.isNull(); }));
  // Asked for again, Support opens anew.
  app.delegate().showSupport();
  EXPECT_TRUE(app.delegate().windowRef_Support()->window()->isVisible());
}

// A recording field in a pane that leaves its window (another pane chosen, the window closed):
// recording ends with it, as by Escape, and the shortcut works at once; the pane shown again
// records nothing, and closing it again takes its screen down cleanly.
TEST(WindowManagerClose, TheSettingsWindowClosedWhileAShortcutRecordsEndsTheRecording) {
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, kSeen);
  app.delegate().showPreferences();
  auto* settings = app.delegate().preferencesWindowController();
  ASSERT_NE(settings, nullptr);
  settings->selectPane("shortcuts");
  const auto window = settings->window();
  const auto pane = settings->paneView("shortcuts");
  auto& registrar = app.delegate().shortcutRegistrar();
  // Clicked once the pane's screen has the keyboard, as a user would.
  const auto record = [&] {
    const auto ready = [&] {
      auto* screen = quickScreenOf(pane);
      return ScreenshotHarness::screensExposed(*window) && screen != nullptr && screen->quickWindow()->isActive();
    };
    return spinUntil(ready) && ScreenshotHarness::click(*window, QString::fromUtf8("⌃⌥⌘V")) &&
           spinUntil([&] { return registrar.isRecording(); });
  };
  ASSERT_TRUE(record());
  // Another pane chosen ends it too.
  settings->selectPane("general");
  EXPECT_FALSE(registrar.isRecording());
  // (Its screen goes when the loop turns, and with it the keyboard's focus it had.)
  ASSERT_TRUE(spinUntil([&] { return !QmlScreenHost::screenOf(pane)->isBuilt(); }));
  settings->selectPane("shortcuts");
  ASSERT_TRUE(record());

  ASSERT_TRUE(closeAsTheWindowManagerDoes(*window));
  EXPECT_FALSE(registrar.isRecording());
  EXPECT_TRUE(registrar.isRegistered("toggleOrvane"));
  // The shortcuts fire only while some window has the keyboard: the pointer's window here,
  // whatever the close gave it back to (that is tested on its own).
  XDesktopClient user;
  ASSERT_TRUE(user.isOpen());
  user.setInputFocus(XDesktopClient::kPointerRoot);
  const bool enabled = app.app->engine()->wantsOrvaneEnabled();
  user.chord(XK_v);
  EXPECT_TRUE(spinUntil([&] { return app.app->engine()->wantsOrvaneEnabled() != enabled; }));

  app.delegate().showPreferences();
  ASSERT_TRUE(spinUntil([&] { return ScreenshotHarness::screensExposed(*window); }));
  EXPECT_EQ(settings->selectedPane(), "shortcuts");
  EXPECT_NE(ScreenshotHarness::itemShowing(*window, QString::fromUtf8("⌃⌥⌘V")), nullptr);
  EXPECT_EQ(ScreenshotHarness::itemShowing(*window, "Type Shortcut"), nullptr);
  EXPECT_FALSE(registrar.isRecording());

  ASSERT_TRUE(closeAsTheWindowManagerDoes(*window));
  EXPECT_TRUE(spinUntil([&] { return !QmlScreenHost::screenOf(pane)->isBuilt(); }));
}

}  // namespace
}  // namespace orvane::testing

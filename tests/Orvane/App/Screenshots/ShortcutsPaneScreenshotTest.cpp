// The Shortcuts pane drawn for real: the two recorders with the defaults, one recording and the
// other cleared; and a chord typed on the keyboard into the pane's own recorder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "Orvane/App/ScreenServices.h"
#include "Orvane/Screens/ShortcutsPane.h"
#include "Orvane/Shell/ScreenCatalogue.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Desktop/Ui/QmlScreenHost.h"
#include "support/QuickScreens.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "Platform/Desktop/X11/X11HotKeys.h"
#include "Platform/Sim/InMemoryPreferences.h"
#include "support/desktop/XDesktopClient.h"
#include "ScreenshotHarness.h"

#include <X11/keysym.h>

namespace orvane::testing {
namespace {

// The pane over the shell's registrar, whose hot keys are X11's when `hotKeys` is given.
struct PaneUnderTest {
  PaneUnderTest(ScreenshotHarness& harness, platform::desktop::X11HotKeys* hotKeys)
      : input(harness.loop(), hotKeys),
        registrar(input, preferences, ShortcutRegistrar::applicationShortcuts()),
        registry(registrar) {
    auto pane = std::make_shared<ShortcutsPane>(registry, 450);
    model = pane;
    const platform::Size fallback = ScreenCatalogue::of(ScreenKind::shortcutsPane).defaultSize;
    view = harness.screenViews().hostScreen(ScreenKind::shortcutsPane, pane, fallback);
    window = harness.showInWindow(view, "Shortcuts", fallback);
  }
  // Clicks the recorder showing `text` once the window has the keyboard (as a user would: a
  // window that is still being activated takes the keyboard back from the recorder).
  bool clickRecorder(ScreenshotHarness& harness, const char* text) {
    auto* screen = quickScreenOf(view);
    return screen && spinUntil([&] { return screen->quickWindow()->isActive(); }) &&
           harness.click(*window, QString::fromUtf8(text));
  }
  ~PaneUnderTest() {
    // The pane goes with its view, before the registrar it records for; a closed window lets go
    // of its view at the next turn of the loop.
    window->close();
    view.reset();
    spinUntil([&] { return model.expired(); });
  }
  ShortcutsPane& pane() { return *model.lock(); }

  platform::desktop::DesktopInput input;
  sim::InMemoryPreferences preferences;
  ShortcutRegistrar registrar;
  ShellShortcutRegistry registry;
  std::weak_ptr<ShortcutsPane> model;
  platform::ViewRef view;
  platform::WindowRef window;
};

TEST(ShortcutsPaneScreenshot, RecordersShowTheDefaultsThenARecordingAndAClearedOne) {
  ScreenshotHarness harness;
  PaneUnderTest under(harness, nullptr);  // no hot keys: the pictures need no grabs
  const Screenshot defaults = harness.capture(*under.window, "shortcuts-pane");

  EXPECT_EQ(defaults.image.width(), 450);
  EXPECT_FALSE(defaults.isBlank());
  for (const char* text : {"Toggle Orvane:", "⌃⌥⌘V", "Toggle Orvane on and off.", "Toggle Eclipse:", "⌃⌥⌘D",
                           "Toggle Eclipse mode on and off to make your screen even darker at night."}) {
    EXPECT_TRUE(defaults.shows(QString::fromUtf8(text))) << text << " in " << defaults.texts.join(" | ").toStdString();
  }

  // The first recorder cleared, then a click on the second.
  under.pane().recorder("toggleOrvane")->clear();
  ASSERT_TRUE(under.clickRecorder(harness, "⌃⌥⌘D"));

  const Screenshot changed = harness.capture(*under.window, "shortcuts-pane-recording");
  EXPECT_TRUE(changed.shows("Record Shortcut")) << changed.texts.join(" | ").toStdString();
  EXPECT_TRUE(changed.shows("Type Shortcut"));
  EXPECT_FALSE(changed.shows(QString::fromUtf8("⌃⌥⌘V")));
  EXPECT_GT(changed.pixelsNear(QColor("#007AFF"), 30), 200);  // the recording field's ring
  EXPECT_EQ(under.preferences.object("Chordkeys_toggleOrvane"), platform::PrefValue(false));
  EXPECT_TRUE(under.registrar.isRecording());
}

// The whole path through the pane's own QML: a click starts recording, the chord typed on the
// keyboard (XTest) reaches the recorder although the shortcuts grab their chords otherwise; the
// other shortcut's chord is refused with a note in the description's place, another chord is
// stored and fires as soon as recording ends.
TEST(ShortcutsPaneKeys, AChordTypedIntoTheRecorderIsStoredAndWorksAtOnce) {
  ScreenshotHarness harness;
  auto connection = platform::desktop::XEventPump::open();
  ASSERT_TRUE(connection);
  platform::desktop::X11HotKeys hotKeys(connection, harness.loop());
  PaneUnderTest under(harness, &hotKeys);
  int eclipses = 0;
  under.registrar.onKeyUp("toggleEclipse", [&] { ++eclipses; });
  harness.capture(*under.window, "shortcuts-pane-keys");

  ASSERT_TRUE(under.clickRecorder(harness, "⌃⌥⌘D"));
  ASSERT_TRUE(under.pane().recorder("toggleEclipse")->isRecording());
  auto* screen = quickScreenOf(under.view);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == screen->quickWindow(); }));

  XDesktopClient keyboard;
  ASSERT_TRUE(keyboard.isOpen());
  // control + option + command + V: Orvane's chord, refused; the recorder goes on recording.
  keyboard.chord(XK_v);
  ASSERT_TRUE(spinUntil([&] { return under.pane().recorder("toggleEclipse")->refusal().has_value(); }));
  const Screenshot refused = harness.capture(*under.window, "shortcuts-pane-refused");
  EXPECT_TRUE(refused.shows(QString::fromUtf8("⌃⌥⌘V is already used by Toggle Orvane.")))
      << refused.texts.join(" | ").toStdString();
  EXPECT_FALSE(refused.shows("Toggle Eclipse mode on and off to make your screen even darker at night."));
  EXPECT_TRUE(refused.shows("Type Shortcut"));
  EXPECT_TRUE(under.pane().recorder("toggleEclipse")->isRecording());
  EXPECT_FALSE(under.preferences.object("Chordkeys_toggleEclipse").has_value());

  // control + option + command + E is nobody's: stored, and it works at once.
  keyboard.chord(XK_e);
  EXPECT_TRUE(spinUntil([&] { return !under.pane().recorder("toggleEclipse")->isRecording(); }));
  EXPECT_EQ(under.preferences.object("Chordkeys_toggleEclipse"),
            platform::PrefValue(std::string(R"({"carbonKeyCode":14,"carbonModifiers":6400})")));
  EXPECT_TRUE(under.registrar.isRegistered("toggleEclipse"));
  EXPECT_TRUE(under.registrar.isRegistered("toggleOrvane"));

  keyboard.chord(XK_e);
  EXPECT_TRUE(spinUntil([&] { return eclipses == 1; }));
}

}  // namespace
}  // namespace orvane::testing

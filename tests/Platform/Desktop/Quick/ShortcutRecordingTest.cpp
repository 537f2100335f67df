// The Shortcuts pane's recorder on the desktop: keys typed into the recorder's key catcher while
// the registrar has let go of its grabs, recorded by position and named by the layout in use,
// and the recorded chord grabbed again at once.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include "../DesktopTestSupport.h"
#include "Orvane/App/ScreenServices.h"
#include "Orvane/Screens/ShortcutsPane.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Desktop/Quick/KeyChordField.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "Platform/Desktop/X11/X11HotKeys.h"
#include "Platform/Sim/InMemoryPreferences.h"
#include "../TestKeymap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinFor;
using orvane::testing::spinUntil;
using platform::desktop::KeyChordField;

constexpr std::uint32_t kKeyCodeZ = 0x06;  // the key right of left Shift on an ANSI keyboard
constexpr unsigned kXKeyOfZ = 52;

// On the display of the program's QApplication: the key catcher's window needs the toolkit's
// own connection, and the grabs must be on the same server.
class ShortcutRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = platform::desktop::XEventPump::open();
    ASSERT_TRUE(connection_);
    keyboard_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(keyboard_);
    hotKeys_ = std::make_unique<platform::desktop::X11HotKeys>(connection_, loop_);
    input_ = std::make_unique<platform::desktop::DesktopInput>(loop_, hotKeys_.get());
    registrar_ = std::make_unique<ShortcutRegistrar>(*input_, preferences_, ShortcutRegistrar::applicationShortcuts());
    registrar_->onKeyUp("toggleOrvane", [this] { ++toggles_; });
    registry_ = std::make_unique<ShellShortcutRegistry>(*registrar_);
    pane_ = std::make_unique<ShortcutsPane>(*registry_, 450);

    window_ = std::make_unique<QQuickWindow>();
    window_->resize(200, 60);
    field_ = new KeyChordField(window_->contentItem());
    field_->setSize({200, 60});
    QObject::connect(field_, &KeyChordField::chordPressed, [this](int keyCode, int modifiers) {
      chords_.emplace_back(keyCode, modifiers);
      if (auto* recorder = pane_->recorder("toggleOrvane"))
        recorder->keyDown(static_cast<std::uint32_t>(keyCode), static_cast<std::uint32_t>(modifiers));
    });
    // The pane's own QML binds this to the recorder's state; here it catches throughout.
    field_->setCapturing(true);
    window_->show();
    window_->requestActivate();
    ASSERT_TRUE(spinUntil([&] { return window_->isExposed() && window_->isActive(); }));
    spinFor(50ms);
  }

  void TearDown() override {
    delete field_;
    window_.reset();
    pane_.reset();
    registry_.reset();
    registrar_.reset();
    input_.reset();
    hotKeys_.reset();
    if (keyboard_) XCloseDisplay(keyboard_);
  }

  // A chord typed through XTest, once the server has done all the services' connection asked
  // for (a grab let go or taken again); the callers wait for what it brings about.
  void tap(unsigned xKeyCode, std::initializer_list<KeySym> modifiers) {
    XSync(connection_->display(), False);
    for (KeySym m : modifiers) XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, m), True, 0);
    XTestFakeKeyEvent(keyboard_, xKeyCode, True, 0);
    XTestFakeKeyEvent(keyboard_, xKeyCode, False, 0);
    for (KeySym m : modifiers) XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, m), False, 0);
    XSync(keyboard_, False);
  }
  // For a tap that must bring about nothing: long enough that it would have.
  static void graceForNothing() { spinFor(150ms); }
  void tapSym(KeySym key, std::initializer_list<KeySym> modifiers) {
    tap(XKeysymToKeycode(keyboard_, key), modifiers);
  }
  std::optional<platform::PrefValue> stored(const char* name) const {
    return preferences_.object(ShortcutRegistrar::preferenceKey(name));
  }

  platform::desktop::QtMainLoop loop_;
  std::shared_ptr<platform::desktop::XEventPump> connection_;
  Display* keyboard_ = nullptr;
  std::unique_ptr<platform::desktop::X11HotKeys> hotKeys_;
  std::unique_ptr<platform::desktop::DesktopInput> input_;
  sim::InMemoryPreferences preferences_;
  std::unique_ptr<ShortcutRegistrar> registrar_;
  std::unique_ptr<ShellShortcutRegistry> registry_;
  std::unique_ptr<ShortcutsPane> pane_;
  std::unique_ptr<QQuickWindow> window_;
  KeyChordField* field_ = nullptr;
  std::vector<std::pair<int, int>> chords_;
  int toggles_ = 0;
};

const std::initializer_list<KeySym> kControlOptionCommand{XK_Control_L, XK_Alt_L, XK_Super_L};

TEST_F(ShortcutRecordingTest, TheChordBeingRecordedReachesTheRecorderAndIsGrabbedAgainAfterwards) {
  ShortcutRecorder& recorder = *pane_->recorder("toggleOrvane");
  EXPECT_EQ(recorder.text(), "⌃⌥⌘V");

  // Not recording: the grab has the chord, the recorder never sees it.
  tapSym(XK_v, kControlOptionCommand);
  ASSERT_TRUE(spinUntil([&] { return toggles_ == 1; }));
  EXPECT_TRUE(chords_.empty());

  // Recording: the registrar let go, so the very same chord is typed into the recorder.
  pane_->startRecording("toggleOrvane");
  EXPECT_FALSE(registrar_->isRegistered("toggleOrvane"));
  tapSym(XK_v, kControlOptionCommand);
  ASSERT_TRUE(spinUntil([&] { return chords_.size() == 1u; }));
  EXPECT_EQ(chords_[0], std::make_pair(0x09, 0x1900));
  EXPECT_EQ(toggles_, 1);
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(stored("toggleOrvane"), platform::PrefValue(std::string(R"({"carbonKeyCode":9,"carbonModifiers":6400})")));

  // Grabbed again: the chord toggles, the recorder is left alone.
  EXPECT_TRUE(registrar_->isRegistered("toggleOrvane"));
  tapSym(XK_v, kControlOptionCommand);
  ASSERT_TRUE(spinUntil([&] { return toggles_ == 2; }));
  EXPECT_EQ(chords_.size(), 1u);
}

TEST_F(ShortcutRecordingTest, ModifiersAreRecordedAsTheGrabsReadThemAndKeysWithoutAChordAreIgnored) {
  pane_->startRecording("toggleOrvane");
  struct Case {
    KeySym key;
    std::initializer_list<KeySym> modifiers;
    std::pair<int, int> chord;
  };
  const Case cases[] = {
      {XK_k, {XK_Super_L}, {0x28, 0x0100}},              // command
      {XK_k, {XK_Alt_L, XK_Shift_L}, {0x28, 0x0A00}},    // option + shift
      {XK_k, {XK_Control_R}, {0x28, 0x1000}},            // control, either side
      {XK_F5, {}, {0x60, 0}},                            // a function key alone
  };
  for (const Case& c : cases) {
    chords_.clear();
    pane_->startRecording("toggleOrvane");
    tapSym(c.key, c.modifiers);
    ASSERT_TRUE(spinUntil([&] { return chords_.size() == 1u; })) << c.key;
    EXPECT_EQ(chords_[0], c.chord) << c.key;
  }
  // A modifier key by itself is no key of a chord.
  chords_.clear();
  pane_->startRecording("toggleOrvane");
  tapSym(XK_Control_L, {});
  graceForNothing();
  EXPECT_TRUE(chords_.empty());
  // Escape cancels: nothing more is stored and the grabs come back.
  const auto before = stored("toggleOrvane");
  tapSym(XK_Escape, {});
  ASSERT_TRUE(spinUntil([&] { return !chords_.empty(); }));
  EXPECT_EQ(chords_, (std::vector<std::pair<int, int>>{{0x35, 0}}));
  EXPECT_FALSE(pane_->recorder("toggleOrvane")->isRecording());
  EXPECT_EQ(stored("toggleOrvane"), before);
  EXPECT_FALSE(registrar_->isRecording());
  EXPECT_TRUE(registrar_->isRegistered("toggleOrvane"));
}

TEST_F(ShortcutRecordingTest, AKeyRecordedOnAnotherLayoutIsKeptByPositionAndNamedByTheLayout) {
  test::TestKeymap keymap(keyboard_, "pc+us+de:2+inet(evdev)");
  ASSERT_TRUE(keymap.loaded());
  keymap.lockGroup(1);  // German: the key at Z's position types "y"

  pane_->startRecording("toggleOrvane");
  tap(kXKeyOfZ, kControlOptionCommand);
  ASSERT_TRUE(spinUntil([&] { return chords_.size() == 1u; }));
  EXPECT_EQ(chords_[0], std::make_pair(static_cast<int>(kKeyCodeZ), 0x1900));
  EXPECT_EQ(stored("toggleOrvane"), platform::PrefValue(std::string(R"({"carbonKeyCode":6,"carbonModifiers":6400})")));
  EXPECT_EQ(pane_->recorder("toggleOrvane")->text(), "⌃⌥⌘Y");
  const auto menuKey = registrar_->keyEquivalent("toggleOrvane");
  ASSERT_TRUE(menuKey);
  EXPECT_EQ(menuKey->key, "y");

  // It works at once, on the key it was recorded on; the old chord is free again.
  tap(kXKeyOfZ, kControlOptionCommand);
  ASSERT_TRUE(spinUntil([&] { return toggles_ == 1; }));
  tapSym(XK_v, kControlOptionCommand);
  graceForNothing();
  EXPECT_EQ(toggles_, 1);

  // Back on the US group the same shortcut is named by what that key types there.
  keymap.lockGroup(0);
  EXPECT_EQ(pane_->recorder("toggleOrvane")->text(), "⌃⌥⌘Z");
}

}  // namespace
}  // namespace orvane

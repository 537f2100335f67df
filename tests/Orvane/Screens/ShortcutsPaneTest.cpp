/*
 * Tests the shortcuts pane against a fake registry. The registry answers stored chords or
 * defaults, logs each store and each recording switch, and notifies observers through a
 * ChangeSignal on every store. The texts helper flattens the pane's recorders property into
 * name=text lines with a recording marker, so each test can compare what the view would show.
 * Tests cover defaults, recording, cancelling, clearing, the one-recorder rule and changes made
 * outside the pane.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Orvane/Screens/ShortcutsPane.h"

namespace orvane {
namespace {

// The modifiers both fake defaults carry.
constexpr std::uint32_t kControlOptionCommand = KeyChord::kControl | KeyChord::kOption | KeyChord::kCommand;

// A registrar as the pane sees it: defaults, stored chords (nothing: cleared), the recording
// switch and its own record of calls.
class FakeRegistry final : public ShortcutRegistry {
 public:
  // An entry holding nullopt means cleared, unlike a missing entry, which falls back to the
  // default.
  std::map<std::string, std::optional<KeyChord>, std::less<>> stored;
  std::vector<std::string> log;

  std::optional<KeyChord> shortcut(std::string_view name) const override {
    if (auto it = stored.find(name); it != stored.end()) return it->second;
    // The defaults are key code 9 for toggleOrvane and 2 for any other name, both with Control,
    // Option and Command.
    return KeyChord{name == "toggleOrvane" ? 9u : 2u, kControlOptionCommand};
  }
  void setShortcut(std::string_view name, std::optional<KeyChord> chord) override {
    stored[std::string(name)] = chord;
    log.push_back("set " + std::string(name) + " " + (chord ? std::to_string(chord->carbonKeyCode) : "none"));
    // Notifying on every store lets the pane refresh after changes made directly on the registry
    // as well as its own.
    signal.notify();
  }
  // Finds which of the two names currently resolves to this chord, whether stored or default.
  std::optional<std::string> holder(const KeyChord& chord) const override {
    for (const char* name : {"toggleOrvane", "toggleEclipse"}) {
      if (shortcut(name) == chord) return name;
    }
    return std::nullopt;
  }
  // Logged inverted: recording on is written as grabs off, and recording off as grabs on.
  void setRecording(bool recording) override { log.push_back(recording ? "grabs off" : "grabs on"); }
  // Modifier symbols in a fixed order, then '#' and the key code; Control, Option and Command with
  // key 9 give the first default's text.
  std::string displayText(const KeyChord& chord) const override {
    std::string text;
    if (chord.carbonModifiers & KeyChord::kControl) text += "⌃";
    if (chord.carbonModifiers & KeyChord::kOption) text += "⌥";
    if (chord.carbonModifiers & KeyChord::kShift) text += "⇧";
    if (chord.carbonModifiers & KeyChord::kCommand) text += "⌘";
    return text + "#" + std::to_string(chord.carbonKeyCode);
  }
  platform::Observation observeChanges(std::function<void()> handler) override {
    return signal.observe(std::move(handler));
  }

  ChangeSignal signal;
};

std::vector<std::string> texts(const ShortcutsPane& pane) {
  std::vector<std::string> out;
  const ViewValue rows = pane.property("recorders");
  for (const auto& row : std::get<ViewRecords>(rows)) {
    out.push_back(std::get<std::string>(row.at("name")) + "=" + std::get<std::string>(row.at("text")) +
                  (std::get<bool>(row.at("recording")) ? " (recording)" : ""));
  }
  return out;
}

TEST(ShortcutsPaneTest, ShowsTheDefaultsWhenNothingIsStored) {
  FakeRegistry registry;
  ShortcutsPane pane(registry, 450);
  EXPECT_EQ(texts(pane), (std::vector<std::string>{"toggleOrvane=⌃⌥⌘#9", "toggleEclipse=⌃⌥⌘#2"}));
  EXPECT_EQ(pane.property("contentWidth"), ViewValue(450.0));
}

TEST(ShortcutsPaneTest, RecordingReleasesTheGrabsAndStoresTheChord) {
  FakeRegistry registry;
  ShortcutsPane pane(registry, 450);
  int changes = 0;
  auto observation = pane.observeChanged([&] { ++changes; });
  ASSERT_TRUE(pane.invoke("startRecording", {std::string("toggleOrvane")}));
  EXPECT_EQ(texts(pane)[0], "toggleOrvane=⌃⌥⌘#9 (recording)");
  // Keys that make no shortcut are ignored and recording goes on.
  for (const auto& [key, modifiers] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {0, 0}, {0, KeyChord::kShift}, {58, KeyChord::kOption}, {200, KeyChord::kCommand}}) {
    pane.invoke("keyDown", {std::string("toggleOrvane"), key, modifiers});
  }
  EXPECT_TRUE(pane.recorder("toggleOrvane")->isRecording());
  // Bit 16 lies outside the known modifier flags and is dropped, so the stored chord keeps only
  // Command and Shift.
  pane.invoke("keyDown", {std::string("toggleOrvane"), std::int64_t{11},
                          std::int64_t{KeyChord::kCommand | KeyChord::kShift | (1 << 16)}});
  EXPECT_EQ(texts(pane)[0], "toggleOrvane=⇧⌘#11");
  EXPECT_EQ(registry.stored.at("toggleOrvane"), (KeyChord{11, KeyChord::kCommand | KeyChord::kShift}));
  EXPECT_EQ(registry.log, (std::vector<std::string>{"grabs off", "set toggleOrvane 11", "grabs on"}));
  EXPECT_GT(changes, 0);

  // A function key needs no modifier.
  pane.startRecording("toggleEclipse");
  // keyDown returns true once a chord is accepted.
  EXPECT_TRUE(pane.recorder("toggleEclipse")->keyDown(122, 0));
  EXPECT_EQ(registry.stored.at("toggleEclipse"), (KeyChord{122, 0}));
}

TEST(ShortcutsPaneTest, EscapeCancelsDeleteAndClearStoreNothing) {
  FakeRegistry registry;
  ShortcutsPane pane(registry, 450);
  pane.startRecording("toggleEclipse");
  // Escape ends recording and gives the grabs back without storing anything.
  pane.invoke("keyDown",
              {std::string("toggleEclipse"), std::int64_t{ShortcutRecorder::kEscape}, std::int64_t{0}});
  EXPECT_FALSE(pane.recorder("toggleEclipse")->isRecording());
  EXPECT_EQ(registry.log, (std::vector<std::string>{"grabs off", "grabs on"}));
  EXPECT_TRUE(registry.stored.empty());
  // The pane leaving its window cancels as Escape does; hidden again, nothing more happens.
  pane.startRecording("toggleOrvane");
  pane.invoke("paneHidden");
  pane.invoke("paneHidden");
  EXPECT_FALSE(pane.recorder("toggleOrvane")->isRecording());
  EXPECT_EQ(registry.log, (std::vector<std::string>{"grabs off", "grabs on", "grabs off", "grabs on"}));
  EXPECT_TRUE(registry.stored.empty());

  // Clearing stores nullopt rather than removing the entry, so the row shows empty text and
  // hasShortcut false instead of the default.
  pane.invoke("clear", {std::string("toggleEclipse")});
  EXPECT_EQ(registry.stored.at("toggleEclipse"), std::nullopt);
  EXPECT_EQ(texts(pane)[1], "toggleEclipse=");
  const ViewValue rows = pane.property("recorders");
  EXPECT_EQ(std::get<ViewRecords>(rows)[1].at("hasShortcut"), ViewScalar(false));

  pane.startRecording("toggleOrvane");
  // Delete while recording stores nullopt, as clear does, and ends recording.
  pane.recorder("toggleOrvane")->keyDown(ShortcutRecorder::kDelete, 0);
  EXPECT_EQ(registry.stored.at("toggleOrvane"), std::nullopt);
  EXPECT_FALSE(pane.recorder("toggleOrvane")->isRecording());
}

TEST(ShortcutsPaneTest, OneRecorderAtATimeAndTheGrabsComeBack) {
  FakeRegistry registry;
  {
    ShortcutsPane pane(registry, 450);
    pane.startRecording("toggleOrvane");
    // Starting a second recorder stops the first, which logs grabs on before the second one's
    // grabs off. The unknown name passed to stopRecording changes nothing.
    pane.startRecording("toggleEclipse");
    EXPECT_FALSE(pane.recorder("toggleOrvane")->isRecording());
    EXPECT_TRUE(pane.recorder("toggleEclipse")->isRecording());
    pane.invoke("stopRecording", {std::string("nosuch")});
  }
  // The pane went away while recording: the registrar has its keys again.
  EXPECT_EQ(registry.log, (std::vector<std::string>{"grabs off", "grabs on", "grabs off", "grabs on"}));
}

TEST(ShortcutsPaneTest, FollowsTheRegistrarWhenTheStoreChangesElsewhere) {
  FakeRegistry registry;
  ShortcutsPane pane(registry, 450);
  int changes = 0;
  auto observation = pane.observeChanged([&] { ++changes; });
  // A store made directly on the registry reaches the pane through its observation: one change and
  // the new text.
  registry.setShortcut("toggleOrvane", KeyChord{0, KeyChord::kControl});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(texts(pane)[0], "toggleOrvane=⌃#0");
  // The stored value removed: the default shows again.
  registry.stored.clear();
  registry.signal.notify();
  EXPECT_EQ(texts(pane)[0], "toggleOrvane=⌃⌥⌘#9");
}

}  // namespace
}  // namespace orvane

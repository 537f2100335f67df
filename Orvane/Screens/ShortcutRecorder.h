#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Input.h"
#include "Platform/Observation.h"

namespace orvane {

// A key combination as the hot-key service numbers it: a virtual key code (the key's position
// on the ANSI layout, 0...127, whatever the user's layout) and a modifier mask.
struct KeyChord {
  static constexpr std::uint32_t kCommand = platform::kHotKeyCommand;
  static constexpr std::uint32_t kShift = platform::kHotKeyShift;
  static constexpr std::uint32_t kOption = platform::kHotKeyOption;
  static constexpr std::uint32_t kControl = platform::kHotKeyControl;
  static constexpr std::uint32_t kKnownModifiers = kCommand | kShift | kOption | kControl;

  std::uint32_t carbonKeyCode = 0;
  std::uint32_t carbonModifiers = 0;
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// The shell's shortcut registrar as the Shortcuts pane uses it.
class ShortcutRegistry {
 public:
  virtual ~ShortcutRegistry() = default;
  // The shortcut in effect: the stored one, the default while none is stored, nothing when
  // the user cleared it.
  virtual std::optional<KeyChord> shortcut(std::string_view name) const = 0;
  // Stores a recorded shortcut (nothing: cleared) and puts it in effect at once; a chord
  // another shortcut has is not taken.
  virtual void setShortcut(std::string_view name, std::optional<KeyChord> chord) = 0;
  // The name of the shortcut whose chord in effect this is, if any.
  virtual std::optional<std::string> holder(const KeyChord& chord) const = 0;
  // While a recorder records, the registrar lets go of its system-wide keys, so that the
  // chord being recorded reaches the recorder instead of firing.
  virtual void setRecording(bool recording) = 0;
  // The chord as the user's keyboard layout shows it, e.g. "⌃⌥⌘V".
  virtual std::string displayText(const KeyChord& chord) const = 0;
  // Called after any shortcut in effect changed, whoever changed it.
  virtual platform::Observation observeChanges(std::function<void()> handler) = 0;
};

// The recorder control of one named shortcut: shows the shortcut in effect, records the next
// acceptable chord when activated (Escape cancels), and clears. Main loop only.
//
// Accepted while recording: a key with control, option or command (shift may come along),
// or a function key with any modifiers. Escape alone cancels; Delete alone clears. Other keys
// (a plain letter, shift and a letter, a modifier key by itself) are ignored and recording
// goes on. A chord the other shortcut has is refused: recording goes on, and the recorder
// names the shortcut that has it until recording ends or another chord is typed.
class ShortcutRecorder {
 public:
  static constexpr std::uint32_t kEscape = 53;
  static constexpr std::uint32_t kDelete = 51;
  static constexpr std::uint32_t kForwardDelete = 117;

  // `changed` runs after every change of what the recorder shows.
  ShortcutRecorder(ShortcutRegistry& registry, std::string name, std::function<void()> changed);
  // A recorder that goes away while recording gives the keys back to the registrar.
  ~ShortcutRecorder();
  ShortcutRecorder(const ShortcutRecorder&) = delete;
  ShortcutRecorder& operator=(const ShortcutRecorder&) = delete;

  const std::string& name() const { return name_; }
  bool isRecording() const { return recording_; }
  std::optional<KeyChord> shortcut() const { return registry_.shortcut(name_); }
  // The shortcut's text, empty when there is none.
  std::string text() const;
  // The last chord refused while recording, and the name of the shortcut that has it; nothing
  // when none was refused.
  struct Refusal {
    std::string chordText;
    std::string heldBy;
  };
  const std::optional<Refusal>& refusal() const { return refusal_; }

  void startRecording();
  // Cancels recording (Escape, the control losing focus).
  void stopRecording();
  // A key pressed while recording, with its modifier mask. True when the recorder took it.
  bool keyDown(std::uint32_t carbonKeyCode, std::uint32_t carbonModifiers);
  void clear();

  static bool isFunctionKey(std::uint32_t carbonKeyCode);

 private:
  void setRecording(bool recording);

  ShortcutRegistry& registry_;
  std::string name_;
  std::function<void()> changed_;
  bool recording_ = false;
  std::optional<Refusal> refusal_;
};

}  // namespace orvane

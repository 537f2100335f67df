/*
 * Turns key presses into a stored shortcut for one name through the ShortcutRegistry. Starting and
 * stopping flip one flag and tell the registrar to release or retake its system-wide keys. keyDown
 * filters keys, refuses chords another name holds, and on success stores the chord and ends
 * recording. clear stores nothing for the name. Each change to what the control shows calls
 * changed_.
 */
#include "Orvane/Screens/ShortcutRecorder.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvane {

ShortcutRecorder::ShortcutRecorder(ShortcutRegistry& registry, std::string name,
                                   std::function<void()> changed)
    : registry_(registry), name_(std::move(name)), changed_(std::move(changed)) {}

ShortcutRecorder::~ShortcutRecorder() {
  // Without this the registrar would keep its system-wide keys released after the recorder is
  // gone.
  if (recording_) registry_.setRecording(false);
}

std::string ShortcutRecorder::text() const {
  const auto chord = shortcut();
  return chord ? registry_.displayText(*chord) : std::string();
}

bool ShortcutRecorder::isFunctionKey(std::uint32_t carbonKeyCode) {
  // F1...F20 by position.
  static constexpr std::array<std::uint32_t, 20> kFunctionKeys = {
      122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
  return std::find(kFunctionKeys.begin(), kFunctionKeys.end(), carbonKeyCode) != kFunctionKeys.end();
}

void ShortcutRecorder::startRecording() {
  setRecording(true);
}

void ShortcutRecorder::stopRecording() {
  setRecording(false);
}

bool ShortcutRecorder::keyDown(std::uint32_t carbonKeyCode, std::uint32_t carbonModifiers) {
  // Codes above 127 are outside the key-code range and are left to the caller.
  if (!recording_ || carbonKeyCode > 127) return false;
  // The mask keeps only command, shift, option and control, so any other flag does not stop Escape
  // or Delete alone from acting.
  const std::uint32_t modifiers = carbonModifiers & KeyChord::kKnownModifiers;
  if (modifiers == 0 && carbonKeyCode == kEscape) {
    stopRecording();
    return true;
  }
  if (modifiers == 0 && (carbonKeyCode == kDelete || carbonKeyCode == kForwardDelete)) {
    clear();
    return true;
  }
  // The modifier keys themselves (command, shift, caps lock, option, control, fn, both sides).
  if (carbonKeyCode >= 54 && carbonKeyCode <= 63) return false;
  const bool hasModifier = (modifiers & (KeyChord::kCommand | KeyChord::kOption | KeyChord::kControl)) != 0;
  // Shift alone does not count: shift plus a letter is ignored unless the key is a function key.
  if (!hasModifier && !isFunctionKey(carbonKeyCode)) return false;
  const KeyChord chord{carbonKeyCode, modifiers};
  // When the registrar names this recorder itself as the holder, the chord is not refused, so
  // recording the current chord again goes through.
  if (auto heldBy = registry_.holder(chord); heldBy && *heldBy != name_) {
    // One chord, one shortcut: the other keeps it and this one goes on recording.
    refusal_ = Refusal{registry_.displayText(chord), std::move(*heldBy)};
    if (changed_) changed_();
    return true;
  }
  // Recording is ended here directly rather than through setRecording. The refusal is dropped, the
  // chord is stored before the keys are handed back, and changed_ runs only once.
  recording_ = false;
  refusal_.reset();
  registry_.setShortcut(name_, chord);
  registry_.setRecording(false);
  if (changed_) changed_();
  return true;
}

void ShortcutRecorder::clear() {
  const bool wasRecording = recording_;
  recording_ = false;
  refusal_.reset();
  registry_.setShortcut(name_, std::nullopt);
  // The keys are handed back only when this call ended a recording; clearing while idle leaves the
  // registrar's recording state alone.
  if (wasRecording) registry_.setRecording(false);
  if (changed_) changed_();
}

void ShortcutRecorder::setRecording(bool recording) {
  // Repeated start or stop calls do nothing, so the registrar never gets the same setRecording
  // value twice in a row from one recorder.
  if (recording == recording_) return;
  recording_ = recording;
  refusal_.reset();
  registry_.setRecording(recording);
  if (changed_) changed_();
}

}  // namespace orvane

#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "Orvane/Screens/ShortcutRecorder.h"
#include "Orvane/Screens/ViewModelTable.h"

namespace orvane {

// The Shortcuts settings pane: the recorders of `toggleOrvane` and `toggleEclipse`, in that
// order. The registrar stores what is recorded and puts it in effect; the pane runs nothing
// of its own. One recorder records at a time.
//
// Properties: contentWidth; recorders (records "name", "text", "recording", "hasShortcut",
// "note": why the last chord typed was refused, empty when none was).
// Actions: paneShown, paneHidden, startRecording(name), stopRecording(name), keyDown(name,
// keyCode, modifiers), clear(name).
class ShortcutsPane final : public ViewModelTable {
 public:
  static constexpr std::array<std::string_view, 2> kNames = {"toggleOrvane", "toggleEclipse"};
  // The rows' labels, without their colons.
  static constexpr std::array<std::string_view, 2> kTitles = {"Toggle Orvane", "Toggle Eclipse"};

  ShortcutsPane(ShortcutRegistry& registry, double contentWidth);
  ~ShortcutsPane() override;

  // Nothing for a name the pane does not show.
  ShortcutRecorder* recorder(std::string_view name);
  void paneShown() { changed(); }
  // The pane left its window (the window closed, another pane chosen): whatever records stops
  // as by Escape, so the shortcuts have their keys again while no recorder is on screen.
  void paneHidden();
  void startRecording(std::string_view name);
  // The recorder's note: "⌃⌥⌘V is already used by Toggle Orvane." after a refused chord.
  std::string note(const ShortcutRecorder& recorder) const;

 private:
  double contentWidth_;
  std::array<std::unique_ptr<ShortcutRecorder>, 2> recorders_;
  platform::Observation registryChanges_;
};

}  // namespace orvane

/*
 * Builds the view model of the shortcuts settings pane. The constructor makes one ShortcutRecorder
 * per entry of kNames and has each recorder call changed() so the view re-reads its properties.
 * The registry's change observation calls changed() in the same way. Actions find their recorder
 * by the name in the first argument and forward to it. startRecording stops every other recorder
 * before starting the chosen one, and paneHidden stops them all.
 */
#include "Orvane/Screens/ShortcutsPane.h"

#include <string>

namespace orvane {

ShortcutsPane::ShortcutsPane(ShortcutRegistry& registry, double contentWidth) : contentWidth_(contentWidth) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // Built in kNames order, so the "recorders" rows come out in that order too.
    recorders_[i] =
        std::make_unique<ShortcutRecorder>(registry, std::string(kNames[i]), [this] { changed(); });
  }
  registryChanges_ = registry.observeChanges([this] { changed(); });

  defineProperty("contentWidth", [this] { return contentWidth_; });
  defineProperty("recorders", [this] {
    ViewRecords rows;
    for (const auto& r : recorders_) {
      rows.push_back({{"name", r->name()},
                      {"text", r->text()},
                      {"recording", r->isRecording()},
                      {"hasShortcut", r->shortcut().has_value()},
                      {"note", note(*r)}});
    }
    return rows;
  });
  // The actions name their recorder first; an unknown name does nothing.
  const auto withRecorder = [this](const std::vector<ViewScalar>& arguments) -> ShortcutRecorder* {
    // An empty argument list yields nullptr, and so does a name that matches no recorder.
    return arguments.empty() ? nullptr : recorder(scalarText(arguments[0]));
  };
  defineAction("paneShown", [this](const std::vector<ViewScalar>&) { paneShown(); });
  defineAction("paneHidden", [this](const std::vector<ViewScalar>&) { paneHidden(); });
  defineAction("startRecording", [this](const std::vector<ViewScalar>& arguments) {
    if (!arguments.empty()) startRecording(scalarText(arguments[0]));
  });
  defineAction("stopRecording", [withRecorder](const std::vector<ViewScalar>& arguments) {
    if (auto* r = withRecorder(arguments)) r->stopRecording();
  });
  defineAction("keyDown", [withRecorder](const std::vector<ViewScalar>& arguments) {
    auto* r = withRecorder(arguments);
    // keyDown needs the name, the key code and the modifiers; with fewer arguments it does
    // nothing.
    if (!r || arguments.size() < 3) return;
    const std::int64_t key = scalarInteger(arguments[1], -1);
    const std::int64_t modifiers = scalarInteger(arguments[2], 0);
    // Out-of-range values are dropped before the casts, so none is truncated: a key of 200 or a
    // negative modifier mask never reaches the recorder.
    if (key < 0 || key > 127 || modifiers < 0 || modifiers > 0xFFFFFFFF) return;
    r->keyDown(static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(modifiers));
  });
  defineAction("clear", [withRecorder](const std::vector<ViewScalar>& arguments) {
    if (auto* r = withRecorder(arguments)) r->clear();
  });
}

ShortcutsPane::~ShortcutsPane() {
  // Recorders report changes through this pane: stop listening before they go.
  registryChanges_.reset();
  for (auto& r : recorders_) r.reset();
}

ShortcutRecorder* ShortcutsPane::recorder(std::string_view name) {
  for (auto& r : recorders_) {
    if (r->name() == name) return r.get();
  }
  return nullptr;
}

std::string ShortcutsPane::note(const ShortcutRecorder& recorder) const {
  const auto& refusal = recorder.refusal();
  if (!refusal) return {};
  std::string title = refusal->heldBy;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // A holder that is one of this pane's names is shown by its title; any other holder keeps its
    // raw name.
    if (kNames[i] == refusal->heldBy) title = std::string(kTitles[i]);
  }
  return refusal->chordText + " is already used by " + title + ".";
}

void ShortcutsPane::paneHidden() {
  for (auto& r : recorders_) r->stopRecording();
}

void ShortcutsPane::startRecording(std::string_view name) {
  ShortcutRecorder* chosen = recorder(name);
  if (!chosen) return;
  // The chosen recorder is left running here and only the others are stopped, which keeps one
  // recorder at a time.
  for (auto& r : recorders_) {
    if (r.get() != chosen) r->stopRecording();
  }
  chosen->startRecording();
}

}  // namespace orvane

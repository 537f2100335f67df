#pragma once

#include <functional>
#include <optional>

#include "Platform/Input.h"
#include "Platform/MainLoop.h"

namespace orvane::platform::desktop {

class X11HotKeys;

// The application's input on the desktop: the pointer through the one geometry conversion, and
// the hot keys. System-wide hot keys are the X11 ones (chords grabbed, the brightness keys
// watched); without an X display every registration is refused (an inactive registration is the
// interface's "refused").
// System-defined events do not exist on X11: the brightness keys come as hot keys only.
class DesktopInput final : public Input {
 public:
  // keys: null without an X display.
  DesktopInput(MainLoop& main, X11HotKeys* keys);

  Point mouseLocation() const override;
  Observation registerHotKey(Chord chord, HotKeyHandler handler) override;
  Observation observeHotKeyReleases(std::function<void()> handler) override;
  std::vector<std::string> modifierKeysTakenByOthers(Chord chord) override;
  std::optional<std::string> keyCharacter(std::uint32_t keyCode) const override;
  Observation observeSystemDefinedEvents(std::function<void(const SystemDefinedEvent&)> handler) override {
    return systemDefined_.add(std::move(handler));
  }

  // Runs the brightness-step hook, if one is set.
  void willAnnounceBrightnessStep(int direction) override {
    if (brightnessStepHook_) brightnessStepHook_(direction);
  }
  // Called at once with each brightness-key step the application is about to announce (the
  // simulated displays' panel follows them); empty: none.
  void setBrightnessStepHook(std::function<void(int direction)> hook) { brightnessStepHook_ = std::move(hook); }

 private:
  ObserverList<SystemDefinedEvent> systemDefined_;
  std::function<void(int)> brightnessStepHook_;
  X11HotKeys* keys_;
};

}  // namespace orvane::platform::desktop

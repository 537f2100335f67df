#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/X11/BrightnessKeyWatcher.h"
#include "Platform/Desktop/X11/X11KeyGrabber.h"
#include "Platform/Desktop/X11/X11KeyboardLayout.h"
#include "Platform/Input.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {

// System-wide hot keys on X11, the desktop input's: chords are grabbed on the root window; the
// brightness keys (144 up, 145 down) without modifiers are watched without a grab, so that the
// desktop's own brightness handling keeps them. The grabber and the watcher deliver their key
// events as main-loop tasks; each goes to its hot key's handler within that task.
class X11HotKeys {
 public:
  X11HotKeys(std::shared_ptr<XEventPump> connection, MainLoop& main);
  ~X11HotKeys();
  X11HotKeys(const X11HotKeys&) = delete;
  X11HotKeys& operator=(const X11HotKeys&) = delete;

  // Input::registerHotKey. Refused (inactive) for a chord registered here already, a chord the
  // grabber cannot have (X11KeyGrabber::grab) and the brightness keys without XInput 2.1.
  Observation registerHotKey(Chord chord, HotKeyHandler handler);
  // Input::observeHotKeyReleases: heard just before the hot key's own handler.
  Observation observeReleases(std::function<void()> handler);

  // Input::modifierKeysTakenByOthers (X11KeyGrabber::modifierKeysTakenByOthers).
  std::vector<std::string> modifierKeysTakenByOthers(Chord chord) {
    return grabber_.modifierKeysTakenByOthers({chord.keyCode, chord.modifiers});
  }

  // What the key at a Carbon key code types in the keyboard layout in use now (X11KeyboardLayout).
  std::optional<std::string> keyCharacter(std::uint32_t carbonKeyCode) const {
    return layout_.keyCharacter(carbonKeyCode);
  }

 private:
  struct Registration {
    Chord chord;
    std::optional<GrabId> grab;                   // a grabbed chord
    std::optional<BrightnessKey> brightnessKey;  // or a watched brightness key
    std::shared_ptr<HotKeyHandler> handler;
  };
  void deliver(const std::function<bool(const Registration&)>& matches, bool pressed);

  X11KeyGrabber grabber_;
  X11KeyboardLayout layout_;
  BrightnessKeyWatcher brightness_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, Registration> registrations_;
  std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> releaseObservers_;
  Observation grabbed_, watched_;
  Lifetime lifetime_;
};

}  // namespace orvane::platform::desktop

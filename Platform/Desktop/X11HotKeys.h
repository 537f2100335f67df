#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Desktop/BrightnessKeyWatcher.h"
#include "Platform/Desktop/X11KeyGrabber.h"
#include "Platform/Desktop/X11KeyboardLayout.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {

// System-wide hot keys on X11, registered by Carbon key code and modifier mask. Chords are
// grabbed on the root window; the brightness keys (144 up, 145 down) without modifiers are
// watched without a grab, so that the desktop's own brightness handling keeps them.
class X11HotKeys {
 public:
  using RegistrationId = std::uint64_t;
  struct Event {
    RegistrationId registration = 0;
    bool pressed = false;
  };

  X11HotKeys(std::shared_ptr<X11Connection> connection, MainLoop& main);
  ~X11HotKeys();
  X11HotKeys(const X11HotKeys&) = delete;
  X11HotKeys& operator=(const X11HotKeys&) = delete;

  // nullopt when the key cannot be had (see X11KeyGrabber::grab; no raw key events for the
  // brightness keys).
  std::optional<RegistrationId> add(std::uint32_t carbonKeyCode, std::uint32_t carbonModifiers);
  void remove(RegistrationId id);

  // Presses and releases of registered keys, one of each per physical press.
  Observation observe(std::function<void(const Event&)> handler);

  // What the key at a Carbon key code types in the keyboard layout in use now (X11KeyboardLayout).
  std::optional<std::string> keyCharacter(std::uint32_t carbonKeyCode) const {
    return layout_.keyCharacter(carbonKeyCode);
  }

 private:
  struct Registration {
    std::optional<GrabId> grab;                   // a grabbed chord
    std::optional<BrightnessKey> brightnessKey;  // or a watched brightness key
  };

  X11KeyGrabber grabber_;
  X11KeyboardLayout layout_;
  BrightnessKeyWatcher brightness_;
  ObserverList<Event> observers_;
  RegistrationId nextId_ = 1;
  std::map<RegistrationId, Registration> registrations_;
  Observation grabbed_, watched_;
};

}  // namespace orvane::platform::desktop

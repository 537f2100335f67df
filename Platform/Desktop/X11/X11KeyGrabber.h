#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "Platform/Desktop/X11/X11ModifierMasks.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {


// A global shortcut as the preferences store it.
struct KeyChord {
  std::uint32_t carbonKeyCode = 0;
  std::uint32_t carbonModifiers = 0;
  friend auto operator<=>(const KeyChord&, const KeyChord&) = default;
};

using GrabId = std::uint64_t;

struct GrabbedKeyEvent {
  GrabId id = 0;
  bool pressed = false;
};

// Global shortcuts as passive key grabs on the root window: one grab per chord and per state
// of NumLock and CapsLock, so that the locks do not matter. The connection reports held keys
// without fake releases (detectable auto-repeat), and a held chord gives one press and one
// release. A chord another program holds already is refused by the server: not registered,
// logged once per chord.
class X11KeyGrabber {
 public:
  X11KeyGrabber(std::shared_ptr<XEventPump> connection, MainLoop& main);
  ~X11KeyGrabber();
  X11KeyGrabber(const X11KeyGrabber&) = delete;
  X11KeyGrabber& operator=(const X11KeyGrabber&) = delete;

  // nullopt when the chord is not registered: a key without a mapping, a modifier other than
  // command, shift, option and control, or a chord grabbed by another program.
  std::optional<GrabId> grab(KeyChord chord);
  void ungrab(GrabId id);

  // The keys of the chord's modifiers that another program grabs on the root window, named by
  // their key symbols ("Super_L"). Pressed as the chord is typed, such a key activates that grab
  // first and the keyboard is the other program's until it is let go: the chord never arrives.
  // Found by asking for the same grab, with every combination of the chord's other modifiers
  // held, which the server refuses while another program holds it; the trial grabs are let go
  // at once.
  std::vector<std::string> modifierKeysTakenByOthers(KeyChord chord);

  // Presses and releases of grabbed chords; auto-repeat presses are dropped.
  Observation observeKeys(std::function<void(const GrabbedKeyEvent&)> handler);

 private:
  struct Grab {
    std::uint8_t keyCode;
    unsigned modifiers;  // X modifier mask without the locks
  };
  bool grabOnServer(const Grab& grab);
  void ungrabOnServer(const Grab& grab);
  void handleEvent(XEvent& event);

  std::shared_ptr<XEventPump> connection_;
  std::uint64_t listener_ = 0;
  ObserverList<GrabbedKeyEvent> observers_;
  X11ModifierMasks masks_;
  GrabId nextId_ = 1;
  std::map<GrabId, Grab> grabs_;
  std::map<std::uint8_t, std::vector<GrabId>> held_;  // key code -> the ids its press reported
  std::set<KeyChord> refusalsLogged_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform {

// A system-defined event (event type 14): media and brightness keys among others. Subtype 8
// carries the auxiliary control buttons in data1.
struct SystemDefinedEvent {
  std::int16_t subtype = 0;
  std::int64_t data1 = 0;
  friend bool operator==(const SystemDefinedEvent&, const SystemDefinedEvent&) = default;
};

// A system-wide hot key's key combination: a virtual key code, in the numbering stored shortcuts
// use (the ANSI keyboard's positions; 144 and 145 are the brightness keys), and a modifier mask
// of the kHotKey* values below.
struct Chord {
  std::uint32_t keyCode = 0;
  std::uint32_t modifiers = 0;
  friend auto operator<=>(const Chord&, const Chord&) = default;
};

enum class KeyPhase { Pressed, Released };

using HotKeyHandler = std::function<void(KeyPhase)>;

// Modifier masks of hot keys, as the hot-key service numbers them.
inline constexpr std::uint32_t kHotKeyCommand = 0x0100;
inline constexpr std::uint32_t kHotKeyShift = 0x0200;
inline constexpr std::uint32_t kHotKeyOption = 0x0800;
inline constexpr std::uint32_t kHotKeyControl = 0x1000;

// The application's input: the pointer, system-wide hot keys and the system-defined events that
// pass through it.
class Input {
 public:
  virtual ~Input() = default;

  // The pointer in global coordinates.
  virtual Point mouseLocation() const = 0;

  // Registers a system-wide hot key. Its presses and releases reach the handler as main-loop
  // tasks, one press and one release for each time the chord goes down (a held key does not
  // repeat). Destroying the result unregisters it and drops a delivery already queued. An
  // inactive result means the chord was refused and nothing will come: another program holds
  // it, this application has it registered already (one chord, one registration), or the system
  // offers no hot keys.
  virtual Observation registerHotKey(Chord chord, HotKeyHandler handler) = 0;
  // The keys of the chord's modifiers that another program takes for itself, by their names on
  // this system ("Super_L"): pressed as the chord is typed, such a key gives that program the
  // keyboard first, so the chord may never arrive although it is registered. Empty when none is
  // seen.
  virtual std::vector<std::string> modifierKeysTakenByOthers(Chord chord) {
    (void)chord;
    return {};
  }
  // The release of every hot key this application has registered, whoever registered it, in the
  // task that delivers it to its own handler: a held brightness key's repeat ends at any
  // hot-key release.
  virtual Observation observeHotKeyReleases(std::function<void()> handler) = 0;
  // The character the key at a virtual key code types, without modifiers, in the keyboard
  // layout in use now ("v", "ä", ","), for naming a shortcut; nullopt when the layout is not
  // known or the key types no visible character (the ANSI layout's names serve then).
  virtual std::optional<std::string> keyCharacter(std::uint32_t keyCode) const {
    (void)keyCode;
    return std::nullopt;
  }
  // Every system-defined event the application receives, as main-loop tasks. Observers only
  // look: the application's own handling of the event always goes on.
  virtual Observation observeSystemDefinedEvents(std::function<void(const SystemDefinedEvent&)> handler) = 0;

  // The application is about to announce one step of a brightness hot key (+1 up, -1 down): at
  // the key's press and at each repeat of its own while the key is held, so the application's
  // repeat alone decides how many steps a press makes. Where the system moves the panel by
  // itself this does nothing; a platform that plays the system's part for a simulated panel
  // moves it here, at once, so that the level the announcement makes the engine read again is
  // the new one.
  virtual void willAnnounceBrightnessStep(int direction) { (void)direction; }
};

}  // namespace orvane::platform

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform {

// The kind of event the application is handling now.
enum class EventType { LeftMouseUp, RightMouseUp, KeyDown, KeyUp, SystemDefined, Other };

// A system-defined event (event type 14): media and brightness keys among others. Subtype 8
// carries the auxiliary control buttons in data1.
struct SystemDefinedEvent {
  std::int16_t subtype = 0;
  std::int64_t data1 = 0;
  friend bool operator==(const SystemDefinedEvent&, const SystemDefinedEvent&) = default;
};

// A hot key's identifier as given at registration.
struct HotKeyId {
  std::uint32_t signature = 0;
  std::uint32_t number = 0;
  friend bool operator==(const HotKeyId&, const HotKeyId&) = default;
};

// Handler results: any status other than "not handled" ends the chain.
using HotKeyStatus = std::int32_t;
inline constexpr HotKeyStatus kHotKeyHandled = 0;          // noErr: the event is consumed
inline constexpr HotKeyStatus kHotKeyNotHandled = -9874;   // eventNotHandledErr: the next handler sees it

// A hot-key event: the identifier of the hot key, or the failed status of reading it.
struct HotKeyEvent {
  HotKeyId id{};
  HotKeyStatus readStatus = kHotKeyHandled;  // not 0: the identifier could not be read
  bool idReadable() const { return readStatus == kHotKeyHandled; }
};

using HotKeyHandler = std::function<HotKeyStatus(const HotKeyEvent&)>;

// Modifier masks of hot keys, as the hot-key service numbers them.
inline constexpr std::uint32_t kHotKeyCommand = 0x0100;
inline constexpr std::uint32_t kHotKeyShift = 0x0200;
inline constexpr std::uint32_t kHotKeyOption = 0x0800;
inline constexpr std::uint32_t kHotKeyControl = 0x1000;

// The application's input: the event it handles now, the pointer, system-wide hot keys and the
// system-defined events that pass through it.
class Input {
 public:
  virtual ~Input() = default;

  // The event being handled now; nullopt outside event handling.
  virtual std::optional<EventType> currentEvent() const = 0;
  // The pointer in global coordinates.
  virtual Point mouseLocation() const = 0;

  // Registers a system-wide hot key (a virtual key code and a modifier mask). Its presses and
  // releases reach the handler chains with `id`. Destroying the result unregisters it; an
  // inactive result means the system refused it (no events will come).
  virtual Observation registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId id) = 0;
  // The character the key at a virtual key code types, without modifiers, in the keyboard
  // layout in use now ("v", "ä", ","), for naming a shortcut; nullopt when the layout is not
  // known or the key types no visible character (the ANSI layout's names serve then).
  virtual std::optional<std::string> keyCharacter(std::uint32_t keyCode) const {
    (void)keyCode;
    return std::nullopt;
  }
  // Handler chains for presses and releases of every registered hot key: the newest handler
  // runs first and the event goes on down the chain while handlers answer kHotKeyNotHandled.
  // Each event walks its chain in one main-loop task.
  virtual Observation observeHotKeyPressed(HotKeyHandler handler) = 0;
  virtual Observation observeHotKeyReleased(HotKeyHandler handler) = 0;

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

// A newest-first chain of hot-key handlers, shared by the backends. Main loop only.
class HotKeyHandlerChain {
 public:
  HotKeyHandlerChain() = default;
  HotKeyHandlerChain(const HotKeyHandlerChain&) = delete;
  HotKeyHandlerChain& operator=(const HotKeyHandlerChain&) = delete;

  Observation add(HotKeyHandler handler);
  // Runs the handlers, newest first, until one answers something other than kHotKeyNotHandled;
  // returns that answer (kHotKeyNotHandled when none took it). Handlers may add or remove
  // handlers meanwhile: the walk is over the chain as it was when the event came.
  HotKeyStatus dispatch(const HotKeyEvent& event);
  std::size_t size() const { return handlers_->size(); }

 private:
  using Handlers = std::map<std::uint64_t, std::shared_ptr<HotKeyHandler>>;
  std::uint64_t nextId_ = 1;
  std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};

}  // namespace orvane::platform

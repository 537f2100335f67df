#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Desktop/X11/XEventPump.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {

enum class BrightnessKey { Up, Down };

struct BrightnessKeyEvent {
  BrightnessKey key = BrightnessKey::Up;
  bool pressed = false;
};

// Watches the brightness keys without taking them: XInput2 raw key events on the root window
// reach every client that asks, while a grab would steal the keys from the desktop's own
// brightness handling (and fail when the desktop holds them). A held key reports one press and
// one release; auto-repeat presses are dropped. A release the server never sent (focus moved
// to a grabbing client, a lost event) is found by checking the key state every 0.1 s while a
// key is held.
class BrightnessKeyWatcher {
 public:
  BrightnessKeyWatcher(std::shared_ptr<XEventPump> connection, MainLoop& main);
  ~BrightnessKeyWatcher();
  BrightnessKeyWatcher(const BrightnessKeyWatcher&) = delete;
  BrightnessKeyWatcher& operator=(const BrightnessKeyWatcher&) = delete;

  // False when the server has no XInput 2.1 (logged once); nothing is ever reported then.
  bool available() const { return available_; }

  Observation observeKeys(std::function<void(const BrightnessKeyEvent&)> handler);

 private:
  void handleEvent(XEvent& event);
  void report(BrightnessKey key, bool pressed);
  void checkHeldKeys();
  bool isDown(std::uint8_t keyCode) const;

  std::shared_ptr<XEventPump> connection_;
  MainLoop& main_;
  ObserverList<BrightnessKeyEvent> observers_;
  std::uint64_t listener_ = 0;
  bool available_ = false;
  int opcode_ = 0;
  std::uint8_t upCode_ = 0;
  std::uint8_t downCode_ = 0;
  bool upHeld_ = false;
  bool downHeld_ = false;
  std::shared_ptr<Timer> heldCheck_;
};

}  // namespace orvane::platform::desktop

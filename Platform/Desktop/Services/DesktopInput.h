#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Platform/Input.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {

class X11HotKeys;

// The application's input on an X11 desktop. Hot keys are registered by Carbon key code and
// modifier mask (X11HotKeys: chords grabbed, the brightness keys watched); their presses and
// releases walk the handler chains, one main-loop task each. Without an X display every
// registration is refused. The desktop has no system-defined events: the brightness keys come
// through the hot keys only, so that one press is one step. The pointer and the event being
// handled belong to the toolkit: the owner passes them in.
class DesktopInput final : public Input {
 public:
  struct Toolkit {
    std::function<std::optional<EventType>()> currentEvent;
    std::function<Point()> mouseLocation;
  };

  DesktopInput(MainLoop& main, X11HotKeys* keys, Toolkit toolkit = {});
  ~DesktopInput() override;
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  std::optional<EventType> currentEvent() const override;
  Point mouseLocation() const override;
  Observation registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId id) override;
  Observation observeHotKeyPressed(HotKeyHandler handler) override { return pressed_.add(std::move(handler)); }
  Observation observeHotKeyReleased(HotKeyHandler handler) override { return released_.add(std::move(handler)); }
  Observation observeSystemDefinedEvents(std::function<void(const SystemDefinedEvent&)> handler) override;

 private:
  X11HotKeys* keys_;
  Toolkit toolkit_;
  HotKeyHandlerChain pressed_, released_;
  std::map<std::uint64_t, HotKeyId> ids_;
  ObserverList<SystemDefinedEvent> systemDefined_;
  Observation events_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane::platform::desktop

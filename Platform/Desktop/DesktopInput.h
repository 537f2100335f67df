#pragma once

#include <optional>

#include "Platform/Input.h"
#include "Platform/MainLoop.h"

namespace orvane::platform::desktop {

// The application's input on the desktop: the event being handled (the status item's clicks
// set it), the pointer through the one geometry conversion, and the hot-key chains. System-wide
// hot keys are refused until the desktop's key grabber takes them (an inactive registration is
// the interface's "refused"); system-defined events do not exist on X11.
class DesktopInput final : public Input {
 public:
  explicit DesktopInput(MainLoop& main);

  std::optional<EventType> currentEvent() const override { return current_; }
  Point mouseLocation() const override;
  Observation registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId id) override;
  Observation observeHotKeyPressed(HotKeyHandler handler) override { return pressed_.add(std::move(handler)); }
  Observation observeHotKeyReleased(HotKeyHandler handler) override { return released_.add(std::move(handler)); }
  Observation observeSystemDefinedEvents(std::function<void(const SystemDefinedEvent&)> handler) override {
    return systemDefined_.add(std::move(handler));
  }

  // While an event is handled; nullopt afterwards.
  void setCurrentEvent(std::optional<EventType> event) { current_ = event; }
  HotKeyHandlerChain& pressedChain() { return pressed_; }
  HotKeyHandlerChain& releasedChain() { return released_; }

 private:
  std::optional<EventType> current_;
  HotKeyHandlerChain pressed_;
  HotKeyHandlerChain released_;
  ObserverList<SystemDefinedEvent> systemDefined_;
};

}  // namespace orvane::platform::desktop

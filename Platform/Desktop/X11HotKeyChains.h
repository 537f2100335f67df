#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Platform/Input.h"
#include "Platform/Lifetime.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {

class X11HotKeys;

// Carries the X11 hot keys into an input's handler chains: hot keys registered by Carbon key
// code and modifier mask with the caller's identifiers, each press and release walking the
// pressed or the released chain within one main-loop task. Without an X display (no keys)
// every registration is refused. The keys and the chains must outlive this object.
class X11HotKeyChains {
 public:
  X11HotKeyChains(X11HotKeys* keys, HotKeyHandlerChain& pressed, HotKeyHandlerChain& released);
  ~X11HotKeyChains();
  X11HotKeyChains(const X11HotKeyChains&) = delete;
  X11HotKeyChains& operator=(const X11HotKeyChains&) = delete;

  // Input::registerHotKey: destroying the result unregisters; an inactive one was refused.
  Observation registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId id);

 private:
  X11HotKeys* keys_;
  HotKeyHandlerChain& pressed_;
  HotKeyHandlerChain& released_;
  std::map<std::uint64_t, HotKeyId> ids_;
  Observation events_;
  Lifetime lifetime_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "Platform/Observation.h"

namespace orvane::sim {

// The Mac's hot-key events as its event dispatcher hands them to handlers: the simulated input
// registers each hot key under an identifier and walks these chains with it, so that tests can
// watch what the dispatcher answers. Nothing outside the simulated Mac sees them.

// A hot key's identifier as given at registration.
struct HotKeyId {
  std::uint32_t signature = 0;
  std::uint32_t number = 0;
  friend bool operator==(const HotKeyId&, const HotKeyId&) = default;
};

// Handler results: any status other than "not handled" ends the chain.
using HotKeyStatus = std::int32_t;
inline constexpr HotKeyStatus kHotKeyHandled = 0;         // noErr: the event is consumed
inline constexpr HotKeyStatus kHotKeyNotHandled = -9874;  // eventNotHandledErr: the next handler sees it

// A hot-key event: the identifier of the hot key, or the failed status of reading it.
struct HotKeyEvent {
  HotKeyId id{};
  HotKeyStatus readStatus = kHotKeyHandled;  // not 0: the identifier could not be read
  bool idReadable() const { return readStatus == kHotKeyHandled; }
};

using HotKeyChainHandler = std::function<HotKeyStatus(const HotKeyEvent&)>;

// A newest-first chain of hot-key handlers. Main loop only.
class HotKeyHandlerChain {
 public:
  HotKeyHandlerChain() = default;
  HotKeyHandlerChain(const HotKeyHandlerChain&) = delete;
  HotKeyHandlerChain& operator=(const HotKeyHandlerChain&) = delete;

  platform::Observation add(HotKeyChainHandler handler);
  // Runs the handlers, newest first, until one answers something other than kHotKeyNotHandled;
  // returns that answer (kHotKeyNotHandled when none took it). Handlers may add or remove
  // handlers meanwhile: the walk is over the chain as it was when the event came.
  HotKeyStatus dispatch(const HotKeyEvent& event);
  std::size_t size() const { return handlers_->size(); }

 private:
  using Handlers = std::map<std::uint64_t, std::shared_ptr<HotKeyChainHandler>>;
  std::uint64_t nextId_ = 1;
  std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};

}  // namespace orvane::sim

/*
 * Keeps hot-key handlers in an id-keyed map held through a shared pointer. The Observation from
 * add erases its own entry and does nothing once the chain is gone. Dispatch offers an event to
 * the most recently added handler first and stops at the first one that handles it.
 */
#include "Platform/Input.h"

#include <utility>
#include <vector>

namespace orvane::platform {

Observation HotKeyHandlerChain::add(HotKeyHandler handler) {
  const std::uint64_t id = nextId_++;
  handlers_->emplace(id, std::make_shared<HotKeyHandler>(std::move(handler)));
  // Weak, so an outstanding observation does not keep the handlers alive.
  std::weak_ptr<Handlers> weak = handlers_;
  return Observation([weak, id] {
    if (auto handlers = weak.lock()) handlers->erase(id);
  });
}

HotKeyStatus HotKeyHandlerChain::dispatch(const HotKeyEvent& event) {
  // Ids only grow, so the reverse walk runs from the newest handler to the oldest; the copied
  // shared pointers keep a handler alive even if it is erased while running.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<HotKeyHandler>>> chain(handlers_->rbegin(),
                                                                                handlers_->rend());
  for (const auto& [id, handler] : chain) {
    // A handler removed by an earlier one in this walk no longer runs.
    if (!handlers_->contains(id)) continue;
    const HotKeyStatus status = (*handler)(event);
    // Any status other than kHotKeyNotHandled ends the walk, and older handlers never see the
    // event.
    if (status != kHotKeyNotHandled) return status;
  }
  return kHotKeyNotHandled;
}

}  // namespace orvane::platform

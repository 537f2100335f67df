/*
 * Keeps handlers in a map keyed by a rising id, so reverse map order is newest first. add hands
 * back an Observation that erases its entry. dispatch walks a copy of the entries, so a handler
 * may add or remove handlers during the walk.
 */
#include "Platform/Sim/SimHotKeyChain.h"

#include <utility>
#include <vector>

namespace orvane::sim {

platform::Observation HotKeyHandlerChain::add(HotKeyChainHandler handler) {
  const std::uint64_t id = nextId_++;
  handlers_->emplace(id, std::make_shared<HotKeyChainHandler>(std::move(handler)));
  // Weak: ending the Observation after the chain is gone does nothing.
  std::weak_ptr<Handlers> weak = handlers_;
  return platform::Observation([weak, id] {
    if (auto handlers = weak.lock()) handlers->erase(id);
  });
}

HotKeyStatus HotKeyHandlerChain::dispatch(const HotKeyEvent& event) {
  std::vector<std::pair<std::uint64_t, std::shared_ptr<HotKeyChainHandler>>> chain(handlers_->rbegin(),
                                                                                handlers_->rend());
  for (const auto& [id, handler] : chain) {
    // A handler removed by an earlier one in this walk no longer runs.
    if (!handlers_->contains(id)) continue;
    const HotKeyStatus status = (*handler)(event);
    if (status != kHotKeyNotHandled) return status;
  }
  return kHotKeyNotHandled;
}

}  // namespace orvane::sim

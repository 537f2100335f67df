/*
 * Maps the registrations that X11HotKeys hands out to the caller's HotKeyIds, and sends each key
 * event it observes to the pressed or the released chain. registerHotKey adds the key and records
 * its id, and it returns an Observation that undoes both; the lifetime token makes that undo do
 * nothing once this object is gone.
 */
#include "Platform/Desktop/X11HotKeyChains.h"

#include "Platform/Desktop/X11HotKeys.h"

namespace orvane::platform::desktop {

X11HotKeyChains::X11HotKeyChains(X11HotKeys* keys, HotKeyHandlerChain& pressed, HotKeyHandlerChain& released)
    : keys_(keys), pressed_(pressed), released_(released) {
  if (!keys_) return;
  // The key events are main-loop tasks already: each walks its chain within that task.
  events_ = keys_->observe([this](const X11HotKeys::Event& e) {
    const auto it = ids_.find(e.registration);
    // Events of registrations made elsewhere, or already removed here, are dropped.
    if (it == ids_.end()) return;
    (e.pressed ? pressed_ : released_).dispatch(HotKeyEvent{it->second});
  });
}

X11HotKeyChains::~X11HotKeyChains() = default;

Observation X11HotKeyChains::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId id) {
  // Without keys, every call returns an inactive Observation.
  if (!keys_) return {};
  const auto registration = keys_->add(keyCode, modifiers);
  if (!registration) return {};
  ids_.emplace(*registration, id);
  return Observation([this, alive = lifetime_.token(), r = *registration] {
    if (!alive) return;
    ids_.erase(r);
    keys_->remove(r);
  });
}

}  // namespace orvane::platform::desktop

/*
 * Routes X11 hot-key grabs to the application's hot-key chains. registerHotKey asks X11HotKeys for
 * a registration and maps it to the caller's HotKeyId. The observer set up in the constructor
 * turns each key event for a known registration into a pressed or released dispatch. The current
 * event and the mouse location come from the toolkit callbacks, with empty answers when those are
 * unset.
 */
#include "Platform/Desktop/Services/DesktopInput.h"

#include "Platform/Desktop/Services/X11HotKeys.h"

namespace orvane::platform::desktop {

DesktopInput::DesktopInput(MainLoop& main, X11HotKeys* keys, Toolkit toolkit)
    : keys_(keys), toolkit_(std::move(toolkit)), systemDefined_(main) {
  if (!keys_) return;
  // The key events are main-loop tasks already: each walks its chain within that task.
  events_ = keys_->observe([this](const X11HotKeys::Event& e) {
    // Events for registrations not in ids_ (already removed, or made elsewhere) are dropped.
    const auto it = ids_.find(e.registration);
    if (it == ids_.end()) return;
    (e.pressed ? pressed_ : released_).dispatch(HotKeyEvent{it->second});
  });
}

DesktopInput::~DesktopInput() = default;

std::optional<EventType> DesktopInput::currentEvent() const {
  return toolkit_.currentEvent ? toolkit_.currentEvent() : std::nullopt;
}

Point DesktopInput::mouseLocation() const { return toolkit_.mouseLocation ? toolkit_.mouseLocation() : Point{}; }

Observation DesktopInput::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId id) {
  if (!keys_) return {};
  const auto registration = keys_->add(keyCode, modifiers);
  if (!registration) return {};
  ids_.emplace(*registration, id);
  // The weak pointer to alive_ lets the Observation outlive this object: once the shared flag is
  // destroyed with the input, ending the observation does nothing instead of touching destroyed
  // members.
  return Observation([this, alive = std::weak_ptr<bool>(alive_), r = *registration] {
    if (alive.expired()) return;
    ids_.erase(r);
    keys_->remove(r);
  });
}

Observation DesktopInput::observeSystemDefinedEvents(std::function<void(const SystemDefinedEvent&)> handler) {
  return systemDefined_.add(std::move(handler));
}

}  // namespace orvane::platform::desktop

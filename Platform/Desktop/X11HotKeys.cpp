/*
 * Turns each Carbon registration into either a root-window grab through the grabber or a watched
 * brightness key, and keeps it in a map by id. Events from both sources are matched against that
 * map and passed on to the observers with the registration's id.
 */
#include "Platform/Desktop/X11HotKeys.h"

namespace orvane::platform::desktop {

namespace {
constexpr std::uint32_t kBrightnessUpKeyCode = 144;
constexpr std::uint32_t kBrightnessDownKeyCode = 145;
}  // namespace

X11HotKeys::X11HotKeys(std::shared_ptr<X11Connection> connection, MainLoop& main)
    : grabber_(connection, main), layout_(connection->display()), brightness_(connection, main), observers_(main) {
  // Both sources deliver on the main loop already; the events go straight on.
  grabbed_ = grabber_.observeKeys([this](const GrabbedKeyEvent& e) {
    // Linear scan: each registration holding the matching grab gets its own notification.
    for (const auto& [id, r] : registrations_)
      if (r.grab == e.id) observers_.notify({id, e.pressed});
  });
  watched_ = brightness_.observeKeys([this](const BrightnessKeyEvent& e) {
    // Nothing stops two registrations of the same brightness key, so each of them hears every
    // press.
    for (const auto& [id, r] : registrations_)
      if (r.brightnessKey == e.key) observers_.notify({id, e.pressed});
  });
}

X11HotKeys::~X11HotKeys() = default;

std::optional<X11HotKeys::RegistrationId> X11HotKeys::add(std::uint32_t carbonKeyCode,
                                                          std::uint32_t carbonModifiers) {
  Registration r;
  // A brightness key with any modifier is not watched and falls through to an ordinary grab.
  if (carbonModifiers == 0 && (carbonKeyCode == kBrightnessUpKeyCode || carbonKeyCode == kBrightnessDownKeyCode)) {
    if (!brightness_.available()) return std::nullopt;
    r.brightnessKey = carbonKeyCode == kBrightnessUpKeyCode ? BrightnessKey::Up : BrightnessKey::Down;
  } else {
    r.grab = grabber_.grab({carbonKeyCode, carbonModifiers});
    if (!r.grab) return std::nullopt;
  }
  const RegistrationId id = nextId_++;
  registrations_.emplace(id, r);
  return id;
}

void X11HotKeys::remove(RegistrationId id) {
  const auto it = registrations_.find(id);
  // Unknown or already removed ids are ignored, so a second removal does nothing.
  if (it == registrations_.end()) return;
  // Brightness registrations hold no grab; they are only forgotten.
  if (it->second.grab) grabber_.ungrab(*it->second.grab);
  registrations_.erase(it);
}

Observation X11HotKeys::observe(std::function<void(const Event&)> handler) {
  return observers_.add(std::move(handler));
}

}  // namespace orvane::platform::desktop

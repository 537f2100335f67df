/*
 * Routes system-wide hot keys to their handlers. Each registration holds either a grab from the
 * key grabber or a brightness key watched without a grab, and sits under an id from a counter it
 * shares with the release observers. Both sources report through the observers set up in the
 * constructor. deliver then finds every registration that matches the event and calls it; on a
 * release, the release observers hear it first.
 */
#include "Platform/Desktop/X11/X11HotKeys.h"

#include <utility>
#include <vector>

namespace orvane::platform::desktop {

namespace {
constexpr std::uint32_t kBrightnessUpKeyCode = 144;
constexpr std::uint32_t kBrightnessDownKeyCode = 145;
}  // namespace

X11HotKeys::X11HotKeys(std::shared_ptr<XEventPump> connection, MainLoop& main)
    : grabber_(connection, main), layout_(connection->display()), brightness_(connection, main) {
  grabbed_ = grabber_.observeKeys([this](const GrabbedKeyEvent& e) {
    deliver([&](const Registration& r) { return r.grab == e.id; }, e.pressed);
  });
  watched_ = brightness_.observeKeys([this](const BrightnessKeyEvent& e) {
    deliver([&](const Registration& r) { return r.brightnessKey == e.key; }, e.pressed);
  });
}

X11HotKeys::~X11HotKeys() = default;

Observation X11HotKeys::registerHotKey(Chord chord, HotKeyHandler handler) {
  // A chord already registered is refused, whether it was grabbed or watched, so one chord never
  // has two handlers here.
  for (const auto& [id, r] : registrations_)
    if (r.chord == chord) return {};
  Registration r{chord, std::nullopt, std::nullopt, std::make_shared<HotKeyHandler>(std::move(handler))};
  // Only the bare brightness keys go to the watcher; with any modifier they are grabbed like any
  // other chord.
  if (chord.modifiers == 0 && (chord.keyCode == kBrightnessUpKeyCode || chord.keyCode == kBrightnessDownKeyCode)) {
    if (!brightness_.available()) return {};
    r.brightnessKey = chord.keyCode == kBrightnessUpKeyCode ? BrightnessKey::Up : BrightnessKey::Down;
  } else {
    r.grab = grabber_.grab({chord.keyCode, chord.modifiers});
    if (!r.grab) return {};
  }
  const std::uint64_t id = nextId_++;
  registrations_.emplace(id, std::move(r));
  // Once this object is gone, the token makes the returned Observation do nothing. The grab is
  // ungrabbed before the entry is erased, so the grabber gets its grab id back.
  return Observation([this, alive = lifetime_.token(), id] {
    if (!alive) return;
    const auto it = registrations_.find(id);
    if (it == registrations_.end()) return;
    if (it->second.grab) grabber_.ungrab(*it->second.grab);
    registrations_.erase(it);
  });
}

Observation X11HotKeys::observeReleases(std::function<void()> handler) {
  const std::uint64_t id = nextId_++;
  releaseObservers_.emplace(id, std::make_shared<std::function<void()>>(std::move(handler)));
  return Observation([this, alive = lifetime_.token(), id] {
    if (alive) releaseObservers_.erase(id);
  });
}

void X11HotKeys::deliver(const std::function<bool(const Registration&)>& matches, bool pressed) {
  // Handlers may register and unregister meanwhile: each runs only while it is still there.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<HotKeyHandler>>> hit;
  for (const auto& [id, r] : registrations_)
    if (matches(r)) hit.emplace_back(id, r.handler);
  // Release observers hear only releases that belong to some hot key.
  if (hit.empty()) return;
  const auto alive = lifetime_.token();
  if (!pressed) {
    // The copy keeps the loop valid when an observer removes itself or another; the membership
    // check then skips the removed ones.
    const auto observers = releaseObservers_;
    for (const auto& [id, observer] : observers) {
      if (!alive) return;
      if (releaseObservers_.contains(id)) (*observer)();
    }
  }
  for (const auto& [id, handler] : hit) {
    if (!alive) return;
    if (registrations_.contains(id)) (*handler)(pressed ? KeyPhase::Pressed : KeyPhase::Released);
  }
}

}  // namespace orvane::platform::desktop

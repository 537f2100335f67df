/*
 * Registers global shortcuts as passive grabs on the root window and turns the resulting key
 * events into press and release notifications by grab id. grab maps a stored chord to an X key
 * code and modifier mask, asks the server for one grab per lock state, and records it. Chords that
 * are equal in X terms share one server grab, which goes only with the last id. handleEvent runs
 * as the event pump's listener. It matches presses against the grabs and remembers which ids a
 * held key reported, so that its repeats and its release go to the same ids.
 */
#include "Platform/Desktop/X11/X11KeyGrabber.h"

#include <algorithm>
#include <array>

#include "Platform/Desktop/X11/CarbonKeyMap.h"
#include "Platform/Desktop/Linux/ServicesLog.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvane::platform::desktop {

X11KeyGrabber::X11KeyGrabber(std::shared_ptr<XEventPump> connection, MainLoop& main)
    : connection_(std::move(connection)), observers_(main) {
  Display* display = connection_->display();
  Bool supported = False;
  // Without it a held key sends release/press pairs, and every fake release would toggle.
  XkbSetDetectableAutoRepeat(display, True, &supported);
  if (!supported) qCInfo(servicesLog, "X11: detectable auto-repeat not supported; a held shortcut may repeat");
  // The masks are read before any grab, so the lock variants and the modifier translation use the
  // server's current NumLock, Alt and Super bits.
  masks_ = X11ModifierMasks::read(connection_->display());
  listener_ = connection_->addListener([this](XEvent& event) { handleEvent(event); });
}

X11KeyGrabber::~X11KeyGrabber() {
  connection_->removeListener(listener_);
  // Several ids can share one server grab, so each distinct key and modifier pair is ungrabbed
  // only once.
  std::set<std::pair<std::uint8_t, unsigned>> done;
  for (const auto& [id, g] : grabs_)
    if (done.emplace(g.keyCode, g.modifiers).second) ungrabOnServer(g);
  XFlush(connection_->display());
}

bool X11KeyGrabber::grabOnServer(const Grab& g) {
  Display* display = connection_->display();
  // The four lock states. With NumLock on Mod2, a chord with Control (0x04) is grabbed as 0x04,
  // 0x06, 0x14 and 0x16.
  const std::array<unsigned, 4> locks{0u, unsigned{LockMask}, masks_.numLock, LockMask | masks_.numLock};
  connection_->sync();  // a failure of an earlier request is not this grab's
  for (unsigned lock : locks)
    XGrabKey(display, g.keyCode, g.modifiers | lock, connection_->root(), False, GrabModeAsync, GrabModeAsync);
  // sync reports whether any of the four grab requests failed since the sync above.
  if (connection_->sync()) return true;
  // Some variants may be ours now; give them back so that nothing half-grabbed stays.
  for (unsigned lock : locks) XUngrabKey(display, g.keyCode, g.modifiers | lock, connection_->root());
  connection_->sync();
  return false;
}

void X11KeyGrabber::ungrabOnServer(const Grab& g) {
  Display* display = connection_->display();
  for (unsigned lock : {0u, unsigned{LockMask}, masks_.numLock, LockMask | masks_.numLock})
    XUngrabKey(display, g.keyCode, g.modifiers | lock, connection_->root());
  connection_->sync();
}

std::optional<GrabId> X11KeyGrabber::grab(KeyChord chord) {
  const auto keyCode = CarbonKeyMap::xKeyCode(chord.carbonKeyCode);
  const auto modifiers = masks_.xModifiers(chord.carbonModifiers);
  // A mask of zero is a valid chord here; only a failed translation (nullopt) refuses it.
  if (!keyCode || !modifiers) {
    // refusalsLogged_ keeps each chord already logged, so a chord refused again is not logged
    // again.
    if (refusalsLogged_.insert(chord).second)
      qCInfo(servicesLog, "global shortcut key %u modifiers 0x%x has no X11 equivalent; not registered",
             chord.carbonKeyCode, chord.carbonModifiers);
    return std::nullopt;
  }
  const Grab g{*keyCode, *modifiers};
  bool ours = false;
  // A chord that another of our ids has already grabbed needs no request to the server; the new id
  // shares the existing grab.
  for (const auto& [id, other] : grabs_) ours |= other.keyCode == g.keyCode && other.modifiers == g.modifiers;
  if (!ours && !grabOnServer(g)) {
    if (refusalsLogged_.insert(chord).second)
      qCInfo(servicesLog, "global shortcut key %u modifiers 0x%x is held by another program; not registered",
             chord.carbonKeyCode, chord.carbonModifiers);
    return std::nullopt;
  }
  const GrabId id = nextId_++;
  grabs_.emplace(id, g);
  return id;
}

void X11KeyGrabber::ungrab(GrabId id) {
  const auto it = grabs_.find(id);
  if (it == grabs_.end()) return;
  const Grab g = it->second;
  grabs_.erase(it);
  // No held key keeps a reference to this id, so a later release does not report an id that is
  // gone.
  for (auto& [code, ids] : held_) std::erase(ids, id);
  // Every id with the same key and modifiers shares the server grab; it is let go only when none
  // of them is left.
  for (const auto& [other, o] : grabs_)
    if (o.keyCode == g.keyCode && o.modifiers == g.modifiers) return;
  ungrabOnServer(g);
}

std::vector<std::string> X11KeyGrabber::modifierKeysTakenByOthers(KeyChord chord) {
  const auto modifiers = masks_.xModifiers(chord.carbonModifiers);
  // Without modifiers there is no modifier key whose grab could take the keyboard first.
  if (!modifiers || *modifiers == 0) return {};
  Display* display = connection_->display();
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return {};
  std::vector<std::string> taken;
  std::set<KeyCode> tried;
  connection_->sync();  // a failure of an earlier request is not a trial's
  // The eight core modifiers, Shift to Mod5, each one bit of the chord's mask.
  for (int modifier = 0; modifier < 8; ++modifier) {
    const unsigned bit = 1u << modifier;
    if ((*modifiers & bit) == 0) continue;
    // The key may go down with any of the chord's other modifiers held already.
    const unsigned others = *modifiers & ~bit;
    std::vector<unsigned> held;
    // Enumerates every subset of the other bits by decrementing within the mask. For others 0b101
    // it yields 101, 100, 001 and then 000, which ends the loop.
    for (unsigned subset = others;; subset = (subset - 1) & others) {
      held.push_back(subset);
      if (subset == 0) break;
    }
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
      // A key mapped to several modifiers is tried only once; zero entries are empty slots in the
      // map.
      if (code == 0 || !tried.insert(code).second) continue;
      for (unsigned state : held)
        XGrabKey(display, code, state, connection_->root(), False, GrabModeAsync, GrabModeAsync);
      const bool free = connection_->sync();
      // Only our own grabs go: one another program holds stays its own.
      for (unsigned state : held) XUngrabKey(display, code, state, connection_->root());
      connection_->sync();
      if (free) continue;
      // The key is named by its symbol in group 0, level 0; a key without one is named by its
      // code.
      const char* name = XKeysymToString(XkbKeycodeToKeysym(display, code, 0, 0));
      const std::string key = name != nullptr ? name : "keycode " + std::to_string(code);
      if (std::find(taken.begin(), taken.end(), key) == taken.end()) taken.push_back(key);
    }
  }
  XFreeModifiermap(map);
  return taken;
}

Observation X11KeyGrabber::observeKeys(std::function<void(const GrabbedKeyEvent&)> handler) {
  return observers_.add(std::move(handler));
}

void X11KeyGrabber::handleEvent(XEvent& event) {
  switch (event.type) {
    case KeyPress: {
      const auto code = static_cast<std::uint8_t>(event.xkey.keycode);
      // With detectable auto-repeat, a held key sends repeated presses only, so a press of a key
      // already in held_ is dropped.
      if (held_.contains(code)) return;  // auto-repeat of a held chord
      // Only the four shortcut modifiers count. The locks are masked off, so all four lock-state
      // grabs reach the same registrations.
      const unsigned relevant = ShiftMask | ControlMask | masks_.alt | masks_.super;
      std::vector<GrabId> ids;
      for (const auto& [id, g] : grabs_)
        if (g.keyCode == code && (event.xkey.state & relevant) == g.modifiers) ids.push_back(id);
      if (ids.empty()) return;
      for (GrabId id : ids) observers_.notify({id, true});
      held_.emplace(code, std::move(ids));
      return;
    }
    case KeyRelease: {
      // Matched by key alone: the modifiers may have been let go first.
      const auto it = held_.find(static_cast<std::uint8_t>(event.xkey.keycode));
      if (it == held_.end()) return;
      // These are the ids recorded at the press, less any that were ungrabbed since.
      for (GrabId id : it->second) observers_.notify({id, false});
      held_.erase(it);
      return;
    }
    case MappingNotify:
      // XRefreshKeyboardMapping updates Xlib's cached keymap, so key-code-to-symbol lookups see
      // the new layout.
      XRefreshKeyboardMapping(&event.xmapping);
      // A new modifier map may move Alt, Super or NumLock to other bits. Rereading keeps later
      // translations and lock variants in step with the server.
      if (event.xmapping.request == MappingModifier) masks_ = X11ModifierMasks::read(connection_->display());
      return;
    default:
      return;
  }
}

}  // namespace orvane::platform::desktop

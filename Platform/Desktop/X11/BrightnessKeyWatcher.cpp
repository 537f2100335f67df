/*
 * Turns XInput2 raw key events on the root window into one press and one release report for each
 * brightness key. The constructor checks for XInput 2.1, looks up both keys' X key codes, selects
 * raw key events on the root and listens on the shared event pump. handleEvent filters by
 * extension opcode and key code and hands on to report, which keeps a held flag per key. While
 * either flag is set, a repeating main-loop timer runs checkHeldKeys. The destructor stops that
 * timer and clears the selection.
 */
#include "Platform/Desktop/X11/BrightnessKeyWatcher.h"

#include <chrono>

#include "Platform/Desktop/X11/CarbonKeyMap.h"
#include "Platform/Desktop/Linux/ServicesLog.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace orvane::platform::desktop {

namespace {

constexpr auto kHeldCheckInterval = std::chrono::milliseconds(100);

// XKeysymToKeycode gives 0 when the keymap has no key for the keysym; the Carbon code is then
// mapped by position, and 0 is left when that fails too.
std::uint8_t keyCodeFor(Display* display, KeySym sym, std::uint32_t carbonFallback) {
  if (const KeyCode code = XKeysymToKeycode(display, sym)) return code;
  return CarbonKeyMap::xKeyCode(carbonFallback).value_or(0);
}

}  // namespace

BrightnessKeyWatcher::BrightnessKeyWatcher(std::shared_ptr<XEventPump> connection, MainLoop& main)
    : connection_(std::move(connection)), main_(main), observers_(main) {
  Display* display = connection_->display();
  int event = 0, error = 0;
  // The version asked for; the server writes back the one it supports, which must be 2.1 or later.
  int major = 2, minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode_, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
    // Before 2.1 raw events stop while another client holds a grab.
    qCInfo(servicesLog, "X11: no XInput 2.1; the brightness keys are not watched");
    return;
  }
  upCode_ = keyCodeFor(display, XF86XK_MonBrightnessUp, 0x90);
  downCode_ = keyCodeFor(display, XF86XK_MonBrightnessDown, 0x91);

  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  // Master devices only: every physical keyboard's keys reach us once, through its master.
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(display, connection_->root(), &mask, 1);
  XFlush(display);
  available_ = true;
  listener_ = connection_->addListener([this](XEvent& e) { handleEvent(e); });
}

BrightnessKeyWatcher::~BrightnessKeyWatcher() {
  if (heldCheck_) heldCheck_->invalidate();
  // Without XInput 2.1 the constructor returned before adding a listener or selecting events, so
  // there is nothing to undo.
  if (!available_) return;
  connection_->removeListener(listener_);
  // An empty mask takes this connection's raw key selection off the root window.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(connection_->display(), connection_->root(), &mask, 1);
  XFlush(connection_->display());
}

Observation BrightnessKeyWatcher::observeKeys(std::function<void(const BrightnessKeyEvent&)> handler) {
  return observers_.add(std::move(handler));
}

void BrightnessKeyWatcher::handleEvent(XEvent& event) {
  if (event.type != GenericEvent || event.xcookie.extension != opcode_ || !event.xcookie.data) return;
  const int type = event.xcookie.evtype;
  if (type != XI_RawKeyPress && type != XI_RawKeyRelease) return;
  const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
  const bool pressed = type == XI_RawKeyPress;
  if (raw->detail == upCode_) report(BrightnessKey::Up, pressed);
  else if (raw->detail == downCode_) report(BrightnessKey::Down, pressed);
}

void BrightnessKeyWatcher::report(BrightnessKey key, bool pressed) {
  bool& held = key == BrightnessKey::Up ? upHeld_ : downHeld_;
  if (pressed == held) return;  // an auto-repeat press, or a release already synthesised
  held = pressed;
  observers_.notify({key, pressed});
  // The first press starts the timer; a second key pressed while it runs shares it.
  if (pressed && !heldCheck_) {
    heldCheck_ = main_.scheduleRepeating(kHeldCheckInterval, RunLoopMode::Common, [this](Timer&) { checkHeldKeys(); });
  }
  // Checked after every report, so the timer also stops when the last release comes from
  // checkHeldKeys.
  if (!upHeld_ && !downHeld_ && heldCheck_) {
    heldCheck_->invalidate();
    heldCheck_.reset();
  }
}

void BrightnessKeyWatcher::checkHeldKeys() {
  // Events already read come first: a release waiting in the queue is the real one.
  connection_->dispatchPending();
  if (upHeld_ && !isDown(upCode_)) report(BrightnessKey::Up, false);
  if (downHeld_ && !isDown(downCode_)) report(BrightnessKey::Down, false);
}

bool BrightnessKeyWatcher::isDown(std::uint8_t keyCode) const {
  char keys[32] = {};
  XQueryKeymap(connection_->display(), keys);
  // XQueryKeymap fills one bit per key code, 32 bytes for codes 0 to 255: code 233 is bit 1 of
  // byte 29.
  return (keys[keyCode / 8] & (1 << (keyCode % 8))) != 0;
}

}  // namespace orvane::platform::desktop

/*
 * Holds the prepared windows weakly through QPointer, so destroyed ones drop out, and applies the
 * skip-taskbar and skip-pager states to them. apply() picks one of two ways. For a visible window,
 * it sends a _NET_WM_STATE message to the root window, asking the window manager to add or remove
 * both states. For a hidden window, it edits the window's own property and keeps the other states
 * in it. Each apply() ends with a sync, so the server has the change before Qt's connection maps
 * the window.
 */
#include "Platform/Desktop/X11/TaskbarPresence.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Platform/Desktop/X11/XDisplayHandle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvane::platform::desktop {

namespace {

// These are the EWMH _NET_WM_STATE actions, and the source indication for a normal application.
constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;

}  // namespace

void TaskbarPresence::setListed(bool listed) {
  if (listed_ == listed) return;
  listed_ = listed;
  // Dead windows are pruned first, so the loop never dereferences a null pointer.
  std::erase_if(windows_, [](const QPointer<QWindow>& window) { return window.isNull(); });
  for (const auto& window : windows_)
    if (window->handle() != nullptr) apply(*window);
}

void TaskbarPresence::prepare(QWindow& window) {
  // The native window must exist before its property can be written.
  window.create();
  std::erase_if(windows_, [](const QPointer<QWindow>& w) { return w.isNull(); });
  // Each window is listed once, however often it is prepared.
  if (std::none_of(windows_.begin(), windows_.end(), [&](const auto& w) { return w.data() == &window; }))
    windows_.emplace_back(&window);
  // Only a hidden window gets the states here; a visible one is changed later only by setListed.
  if (!window.isVisible()) apply(window);
}

void TaskbarPresence::apply(QWindow& window) {
  if (!x_.isOpen()) return;
  Display* display = x_.display();
  const Window id = window.winId();
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const std::array<Atom, 2> skips{XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                                  XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
  if (window.isVisible()) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    // One message changes both atoms: listed removes them, unlisted adds them.
    event.xclient.data.l[0] = listed_ ? kNetWmStateRemove : kNetWmStateAdd;
    event.xclient.data.l[1] = static_cast<long>(skips[0]);
    event.xclient.data.l[2] = static_cast<long>(skips[1]);
    event.xclient.data.l[3] = kSourceApplication;
    // Sent to the root window with the substructure masks, so the window manager receives it.
    XSendEvent(display, x_.rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    // The property may hold states of others (Qt's own, set at an earlier show): only ours change.
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, id, state, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
      // A property of another type or format leaves the list empty; the data is freed either way.
      if (type == XA_ATOM && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        atoms.assign(values, values + count);
      }
      XFree(data);
    }
    const auto before = atoms;
    // Strips both skip atoms, then appends them only when unlisted, so each appears once. For
    // example, [ABOVE, SKIP_TASKBAR] becomes [ABOVE, SKIP_TASKBAR, SKIP_PAGER] when unlisted, and
    // [ABOVE] when listed.
    std::erase_if(atoms, [&](Atom a) { return std::find(skips.begin(), skips.end(), a) != skips.end(); });
    if (!listed_) atoms.insert(atoms.end(), skips.begin(), skips.end());
    // The property is written only when it differs, so a listed window without states is left
    // untouched.
    if (atoms != before) {
      XChangeProperty(display, id, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    }
  }
  // Qt's own connection maps the window next: the server must have seen this first.
  x_.sync();
}

}  // namespace orvane::platform::desktop

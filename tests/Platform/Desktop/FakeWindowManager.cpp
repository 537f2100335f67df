/*
 * Plays a minimal window manager on an Xlib connection of its own. The constructor selects
 * substructure redirect on the root, so map and configure requests of other clients come here
 * instead of being carried out; pump() drains the queue, maps and configures as asked, and applies
 * _NET_WM_STATE client messages by reading the window's atom list, editing it and writing it back.
 * Nothing happens between pump() calls. If the display cannot be opened, each method does nothing.
 */
#include "FakeWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace orvane::testing {

namespace {

// Reads up to 1024 atoms; an absent property, a failed read or one of another type gives an empty
// list, so the first request starts from nothing.
std::vector<Atom> readStates(Display* display, Window window, Atom property) {
  std::vector<Atom> states;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (type == XA_ATOM) states.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
    XFree(data);
  }
  return states;
}

// _NET_WM_STATE's actions: 0 remove, 1 add, 2 toggle.
void changeState(std::vector<Atom>& states, long action, Atom atom) {
  // A second atom of None means the message names one state only; it is skipped.
  if (atom == None) return;
  const auto it = std::find(states.begin(), states.end(), atom);
  const bool present = it != states.end();
  // Toggle erases a present atom and appends an absent one; remove of an absent atom or add of a
  // present one changes nothing, so no duplicates arise.
  if (present && (action == 0 || action == 2)) states.erase(it);
  if (!present && (action == 1 || action == 2)) states.push_back(atom);
}

}  // namespace

FakeWindowManager::FakeWindowManager() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  // XSync sends the selection to the server before the constructor returns, so requests made after
  // construction are redirected here.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display_, False);
}

FakeWindowManager::~FakeWindowManager() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void FakeWindowManager::pump() {
  if (display_ == nullptr) return;
  const Atom netWmState = XInternAtom(display_, "_NET_WM_STATE", False);
  // Ends when the queue is empty; requests arriving later wait for the next pump.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapRequest) {
      XMapWindow(display_, event.xmaprequest.window);
    } else if (event.type == ConfigureRequest) {
      const auto& request = event.xconfigurerequest;
      // Copies every field; value_mask tells the server which ones to apply, so fields the client
      // did not ask for are ignored.
      XWindowChanges changes{request.x,     request.y,       request.width, request.height,
                             request.border_width, request.above, request.detail};
      XConfigureWindow(display_, request.window, static_cast<unsigned>(request.value_mask), &changes);
    } else if (event.type == ClientMessage && event.xclient.message_type == netWmState) {
      const Window window = event.xclient.window;
      auto states = readStates(display_, window, netWmState);
      changeState(states, event.xclient.data.l[0], static_cast<Atom>(event.xclient.data.l[1]));
      changeState(states, event.xclient.data.l[0], static_cast<Atom>(event.xclient.data.l[2]));
      // Replaces the whole property with the edited list.
      XChangeProperty(display_, window, netWmState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    }
  }
  // Waits for the server, so the maps, configures and property writes are in place when pump
  // returns.
  XSync(display_, False);
}

}  // namespace orvane::testing

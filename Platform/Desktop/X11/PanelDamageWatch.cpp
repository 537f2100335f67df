#include "Platform/Desktop/X11/PanelDamageWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace orvane::platform::desktop {

namespace {

// The root window's child that holds `window`; 0 when the window is gone.
Window topLevelOf(XEventPump& connection, Window window) {
  Display* display = connection.display();
  const Window root = connection.root();
  while (window != 0 && window != root) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root) return window;
    window = parent;
  }
  return 0;
}

}  // namespace

PanelDamageWatch::PanelDamageWatch(std::shared_ptr<XEventPump> connection, std::function<void()> damaged)
    : connection_(std::move(connection)), damaged_(std::move(damaged)) {
  int errorBase = 0;
  if (XDamageQueryExtension(connection_->display(), &eventBase_, &errorBase)) {
    listener_ = connection_->addListener([this](XEvent& e) { handleEvent(e); });
  } else {
    eventBase_ = -1;
  }
}

PanelDamageWatch::~PanelDamageWatch() {
  stop();
  if (listener_ != 0) connection_->removeListener(listener_);
}

void PanelDamageWatch::follow(unsigned long window) {
  if (eventBase_ < 0 || window == followed_) return;
  stop();
  followed_ = window;
  if (window == 0) return;
  connection_->sync();
  const Window panel = topLevelOf(*connection_, window);
  if (panel == 0) return;
  const Damage damage = XDamageCreate(connection_->display(), panel, XDamageReportNonEmpty);
  // The panel went away meanwhile: a new one docks the icon anew.
  if (!connection_->sync()) return;
  panel_ = panel;
  damage_ = damage;
}

void PanelDamageWatch::stop() {
  if (damage_ != 0) {
    XDamageDestroy(connection_->display(), damage_);
    connection_->sync();
  }
  damage_ = 0;
  panel_ = 0;
  followed_ = 0;
}

void PanelDamageWatch::handleEvent(XEvent& event) {
  if (damage_ == 0 || event.type != eventBase_ + XDamageNotify) return;
  const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
  if (notify.damage != damage_) return;
  // Heard: the next change reports again. Done at once (the server has taken it when this
  // returns), so that a change after it is reported and one before it is in what the listener
  // looks at next.
  XDamageSubtract(connection_->display(), damage_, None, None);
  connection_->sync();
  if (damaged_) damaged_();
}

}  // namespace orvane::platform::desktop

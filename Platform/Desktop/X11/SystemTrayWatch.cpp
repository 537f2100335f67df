#include "Platform/Desktop/X11/SystemTrayWatch.h"

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvane::platform::desktop {

namespace {

std::vector<unsigned long> cardinals(Display* display, Window window, Atom property) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, 64, False, XA_CARDINAL, &actualType, &format, &count, &after,
                         &data) == Success &&
      actualType == XA_CARDINAL && format == 32 && data) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

}  // namespace

std::optional<QColor> SystemTrayWatch::foregroundOf(const std::vector<unsigned long>& colors) {
  if (colors.size() < 3) return std::nullopt;
  auto channel = [](unsigned long value) { return static_cast<int>((value & 0xffff) >> 8); };
  return QColor(channel(colors[0]), channel(colors[1]), channel(colors[2]));
}

SystemTrayWatch::SystemTrayWatch(std::shared_ptr<XEventPump> connection, std::function<void()> changed)
    : connection_(std::move(connection)), changed_(std::move(changed)) {
  Display* display = connection_->display();
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  selection_ = XInternAtom(display, name.c_str(), False);
  manager_ = XInternAtom(display, "MANAGER", False);
  colors_ = XInternAtom(display, "_NET_SYSTEM_TRAY_COLORS", False);
  // A new tray announces itself to the root window's structure listeners.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, connection_->root(), &attributes);
  XSelectInput(display, connection_->root(), attributes.your_event_mask | StructureNotifyMask);
  listener_ = connection_->addListener([this](XEvent& e) { handleEvent(e); });
  follow();
}

SystemTrayWatch::~SystemTrayWatch() {
  connection_->removeListener(listener_);
}

void SystemTrayWatch::follow() {
  Display* display = connection_->display();
  connection_->sync();
  Window owner = XGetSelectionOwner(display, selection_);
  if (owner != None) XSelectInput(display, owner, StructureNotifyMask | PropertyChangeMask);
  std::optional<QColor> foreground;
  if (owner != None) foreground = foregroundOf(cardinals(display, owner, colors_));
  // A tray that went away meanwhile: the next one announces itself.
  if (!connection_->sync()) {
    owner = None;
    foreground.reset();
  }
  owner_ = owner;
  foreground_ = foreground;
}

void SystemTrayWatch::handleEvent(XEvent& event) {
  switch (event.type) {
    case ClientMessage:
      if (event.xclient.window != connection_->root() || event.xclient.message_type != manager_ ||
          static_cast<unsigned long>(event.xclient.data.l[1]) != selection_)
        return;
      follow();
      break;
    case DestroyNotify:
      if (owner_ == 0 || event.xdestroywindow.window != owner_) return;
      owner_ = 0;
      foreground_.reset();
      break;
    case PropertyNotify: {
      if (owner_ == 0 || event.xproperty.window != owner_ || event.xproperty.atom != colors_) return;
      auto foreground = foregroundOf(cardinals(connection_->display(), owner_, colors_));
      if (foreground == foreground_) return;
      foreground_ = foreground;
      break;
    }
    default:
      return;
  }
  if (changed_) changed_();
}

}  // namespace orvane::platform::desktop

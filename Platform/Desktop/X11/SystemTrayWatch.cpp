/*
 * Follows the XEmbed tray of the default screen from X events. The constructor interns the atoms
 * and adds structure events on the root window, so MANAGER messages arrive there. follow() then
 * reads the current selection owner and selects structure and property events on it. It also reads
 * the owner's colours and its process name, and keeps them only if a closing sync succeeds.
 * handleEvent re-follows on a MANAGER message for this selection and clears all state when the
 * owner is destroyed; after either it runs `changed`. A colour property change runs `changed` only
 * when the foreground really differs.
 */
#include "Platform/Desktop/X11/SystemTrayWatch.h"

#include <string>
#include <vector>

#include "Platform/TextFiles.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace orvane::platform::desktop {

namespace {

// Reads up to 64 items of a CARDINAL property. Xlib hands format-32 data back as an array of long,
// hence the unsigned long reading. Any other type or format gives an empty vector, and the data is
// freed in every case.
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

// The process's name as the kernel keeps it (its program's file name, cut to 15 bytes).
std::string processName(long pid) {
  // A pid of 0 or less, which is processOf's value for an unknown process, gives an empty name
  // without touching /proc.
  if (pid <= 0) return {};
  return trimmedAscii(readSmallFile("/proc/" + std::to_string(pid) + "/comm").value_or(""));
}

}  // namespace

bool SystemTrayWatch::isStatusNotifierProxy(std::string_view processName) {
  // Plasma's, and the same program as other desktops ship it.
  return processName == "xembedsniproxy" || processName == "xembed-sni-prox";
}

long SystemTrayWatch::processOf(Display* display, unsigned long window) {
  int eventBase = 0, errorBase = 0;
  // Window 0, or a server without X-Resource, gives 0, the value for a process that cannot be
  // told.
  if (window == 0 || !XResQueryExtension(display, &eventBase, &errorBase)) return 0;
  XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  long pid = 0;
  if (XResQueryClientIds(display, 1, &spec, &count, &values) == Success) {
    for (long i = 0; i < count; ++i) {
      // Only values that carry the PID mask are read; if several do, the last one wins.
      if (values[i].spec.mask & XRES_CLIENT_ID_PID_MASK) pid = XResGetClientPid(&values[i]);
    }
    XResClientIdsDestroy(count, values);
  }
  // Anything not positive becomes 0.
  return pid > 0 ? pid : 0;
}

std::optional<QColor> SystemTrayWatch::foregroundOf(const std::vector<unsigned long>& colors) {
  if (colors.size() < 3) return std::nullopt;
  // Keeps the top 8 bits of each 16-bit channel: 0xffff gives 255, 0x8000 gives 128 and 0x00ff
  // gives 0.
  auto channel = [](unsigned long value) { return static_cast<int>((value & 0xffff) >> 8); };
  return QColor(channel(colors[0]), channel(colors[1]), channel(colors[2]));
}

SystemTrayWatch::SystemTrayWatch(std::shared_ptr<XEventPump> connection, std::function<void()> changed)
    : connection_(std::move(connection)), changed_(std::move(changed)) {
  Display* display = connection_->display();
  // The selection's name carries the screen number: on screen 0 it is _NET_SYSTEM_TRAY_S0.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  selection_ = XInternAtom(display, name.c_str(), False);
  manager_ = XInternAtom(display, "MANAGER", False);
  colors_ = XInternAtom(display, "_NET_SYSTEM_TRAY_COLORS", False);
  // A new tray announces itself to the root window's structure listeners.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, connection_->root(), &attributes);
  // XSelectInput replaces this client's mask on the window, so the mask already there is kept and
  // structure events are added to it.
  XSelectInput(display, connection_->root(), attributes.your_event_mask | StructureNotifyMask);
  listener_ = connection_->addListener([this](XEvent& e) { handleEvent(e); });
  // Picks up a tray that already runs before any MANAGER message arrives.
  follow();
}

SystemTrayWatch::~SystemTrayWatch() {
  connection_->removeListener(listener_);
}

void SystemTrayWatch::follow() {
  Display* display = connection_->display();
  connection_->sync();
  Window owner = XGetSelectionOwner(display, selection_);
  // Structure events on the owner bring its DestroyNotify, and property events bring changes of
  // its colours.
  if (owner != None) XSelectInput(display, owner, StructureNotifyMask | PropertyChangeMask);
  std::optional<QColor> foreground;
  std::string process;
  if (owner != None) {
    foreground = foregroundOf(cardinals(display, owner, colors_));
    process = processName(processOf(display, owner));
  }
  // A tray that went away meanwhile: the next one announces itself.
  if (!connection_->sync()) {
    owner = None;
    foreground.reset();
    process.clear();
  }
  owner_ = owner;
  foreground_ = foreground;
  ownerProcess_ = process;
}

void SystemTrayWatch::handleEvent(XEvent& event) {
  switch (event.type) {
    case ClientMessage:
      // Only MANAGER messages on the root window whose second item names this screen's selection
      // count; other selections' managers are ignored.
      if (event.xclient.window != connection_->root() || event.xclient.message_type != manager_ ||
          static_cast<unsigned long>(event.xclient.data.l[1]) != selection_)
        return;
      follow();
      break;
    case DestroyNotify:
      // Only the followed owner's end counts. The next tray is taken up by its own MANAGER
      // message.
      if (owner_ == 0 || event.xdestroywindow.window != owner_) return;
      owner_ = 0;
      foreground_.reset();
      ownerProcess_.clear();
      break;
    case PropertyNotify: {
      if (owner_ == 0 || event.xproperty.window != owner_ || event.xproperty.atom != colors_) return;
      auto foreground = foregroundOf(cardinals(connection_->display(), owner_, colors_));
      // The same colour again, or still none, runs no callback.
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

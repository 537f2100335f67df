#pragma once

#include <optional>
#include <vector>

struct _XDisplay;

namespace orvane::testing {

// A client of the test's own on $DISPLAY: another program's window, the user's mouse and
// keyboard (XTest), and what the window manager publishes on the root window. Kept apart from
// Qt: Xlib's macros clash.
class XDesktopClient {
 public:
  // XGetInputFocus's answer when the focus follows the pointer.
  static constexpr unsigned long kPointerRoot = 1;

  // On $DISPLAY, or on the named display.
  explicit XDesktopClient(const char* displayName = nullptr);
  ~XDesktopClient();
  XDesktopClient(const XDesktopClient&) = delete;
  XDesktopClient& operator=(const XDesktopClient&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  // Another program's top-level window, asked to be mapped (a window manager frames it), that
  // hears the button presses in it; override-redirect: a menu's or a tooltip's, which no window
  // manager keeps.
  unsigned long openWindow(const char* name, int x, int y, int width, int height,
                           bool overrideRedirect = false);
  // Asks for the window to go above its siblings (without a window manager, it does at once).
  void raise(unsigned long window);
  void destroyWindow(unsigned long window);
  // Mapped, with its ancestors: on the screen.
  bool isViewable(unsigned long window);
  // The window's rectangle on the root window holds the point.
  bool covers(unsigned long window, int x, int y);

  // The X input focus: a window, kPointerRoot, or 0 (None).
  unsigned long inputFocus();
  void setInputFocus(unsigned long window);
  // Whether `window` is `top` or lies inside it.
  bool isInside(unsigned long window, unsigned long top);

  // No client holds the pointer grabbed (a menu of another program's has let go of it).
  bool pointerFree();
  // A click at the point of the root window: button 1 left, 2 middle, 3 right.
  void click(int x, int y, unsigned int button = 1);
  // Where a window of that WM_CLASS class, taken into another program's window (a tray icon
  // docked in a panel), is shown, in root coordinates; nullopt while there is none viewable.
  struct Place {
    unsigned long window = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<Place> embeddedWindow(const char* className);
  // The button presses the window heard since the last call.
  int pressesIn(unsigned long window);
  // The keys pressed in this order, then let go in the reverse order.
  void type(const std::vector<unsigned long>& keysyms);
  // Control + alt + super + the key (the global shortcuts' modifiers), pressed and let go.
  void chord(unsigned long keysym);
  // The key alone, pressed and let go.
  void key(unsigned long keysym);

  // The window manager's _NET_ACTIVE_WINDOW (0 when unset) and _NET_CLIENT_LIST.
  unsigned long activeWindow();
  std::vector<unsigned long> clientList();
  // Asks the window manager to activate the window, as a task bar does.
  void requestActivation(unsigned long window);
  // Whether `upper` is stacked above `lower`: the root window's children that hold them (their
  // frames, for windows a window manager keeps) compared.
  bool isAbove(unsigned long upper, unsigned long lower);

  // A round trip through the window manager that leaves the focus alone, so that a test knows it
  // has handled what reached it before (a request to activate a window that has just mapped): a
  // small window of this client's that takes no keyboard is asked to move, and the window manager
  // says it has moved it (ICCCM's synthetic ConfigureNotify). The probe is opened first, before
  // the windows a test activates: a window manager may activate what it maps.
  void openProbe();
  void moveProbe();
  // Whether the window manager has said that the probe moved where it was last asked to.
  bool probeMoved();

 private:
  // A top-level window, mapped, placed where asked (as a window manager honours a program's own
  // position), that takes the keyboard or not, hearing `events`.
  unsigned long mapTopLevel(const char* name, int x, int y, int width, int height, unsigned long background,
                            bool takesFocus, long events, bool overrideRedirect);
  unsigned long topLevelOf(unsigned long window);

  _XDisplay* display_;
  unsigned long probe_ = 0;
  int probeX_ = 0;
};

}  // namespace orvane::testing

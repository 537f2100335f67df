/*
 * Checks X11ClientList on Xvfb, with the test client acting as the window manager. window creates
 * an unmapped top-level with WM_CLASS, an optional _NET_WM_PID and, optionally,
 * _NET_WM_STATE_HIDDEN. setRootWindows replaces a root property with a window list. The test
 * expects one entry per process in _NET_CLIENT_LIST order. Observers are told only when that
 * grouped list changes, and windows that were destroyed but are still listed are passed over.
 */
#include "Platform/Desktop/Services/X11ClientList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "XvfbTest.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

class X11ClientListTest : public test::XvfbTest {
 protected:
  Window window(const char* instance, const char* className, std::optional<long> pid, bool hidden = false) {
    const Window w = XCreateSimpleWindow(client_, DefaultRootWindow(client_), 0, 0, 10, 10, 0, 0, 0);
    // XClassHint is {res_name, res_class}, so the instance comes first and className second.
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
    XSetClassHint(client_, w, &hint);
    if (pid) {
      // Xlib takes format-32 property data as longs.
      const long value = *pid;
      XChangeProperty(client_, w, XInternAtom(client_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&value), 1);
    }
    if (hidden) {
      const long state = static_cast<long>(XInternAtom(client_, "_NET_WM_STATE_HIDDEN", False));
      XChangeProperty(client_, w, XInternAtom(client_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&state), 1);
    }
    return w;
  }
  void setRootWindows(const char* property, const std::vector<Window>& windows) {
    std::vector<long> values(windows.begin(), windows.end());
    XChangeProperty(client_, DefaultRootWindow(client_), XInternAtom(client_, property, False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    // This only flushes. The test then pumps the loop until the list reports a change.
    XFlush(client_);
  }

};

TEST_F(X11ClientListTest, ListsOneEntryPerProcessInClientListOrder) {
  X11ClientList list(connection_, loop_);
  // No _NET_CLIENT_LIST exists on the root yet.
  EXPECT_TRUE(list.applications().empty());  // no window manager yet
  int changes = 0;
  auto observation = list.observeChanges([&](const X11ClientListChange&) { ++changes; });

  const long self = getpid();
  const Window editor1 = window("editor", "Editor", self);
  const Window viewer = window("viewer", "Lunar", 4242, true);
  const Window editor2 = window("editor", "Editor", self, true);
  const Window legacy = window("xlegacy", "XLegacy", std::nullopt);
  setRootWindows("_NET_CLIENT_LIST", {editor1, viewer, editor2, legacy});
  setRootWindows("_NET_ACTIVE_WINDOW", {editor2});
  ASSERT_TRUE(loop_.pumpUntil([&] { return changes >= 1; }));
  loop_.pumpFor(100ms);

  // editor1 and editor2 share pid self and merge into one entry at editor1's position. That
  // entry's fourth field is true because editor2 is the active window. Its last field is false
  // because editor1 is not hidden, while Lunar's only window is.
  const std::vector<X11Application> expected{
      {self, "Editor", "editor", true, false},  // one of its two windows is not minimised
      {4242, "Lunar", "viewer", false, true},
      {std::nullopt, "XLegacy", "xlegacy", false, false},
  };
  EXPECT_EQ(list.applications(), expected);

  // A second window of a listed application changes nothing the observers care about.
  const int before = changes;
  // viewer2 has pid 4242 like viewer, so Lunar's entry does not change.
  const Window viewer2 = window("viewer", "Lunar", 4242, true);
  setRootWindows("_NET_CLIENT_LIST", {editor1, viewer, editor2, legacy, viewer2});
  loop_.pumpFor(150ms);
  EXPECT_EQ(changes, before);

  // The last window of an application closes: a change. A destroyed window still in the list
  // is skipped without an error.
  XDestroyWindow(client_, viewer);
  XDestroyWindow(client_, viewer2);
  // viewer2 is destroyed but still listed. With viewer gone as well, Lunar drops out and two
  // entries remain.
  setRootWindows("_NET_CLIENT_LIST", {editor1, editor2, legacy, viewer2});
  ASSERT_TRUE(loop_.pumpUntil([&] { return changes > before; }));
  const auto apps = list.applications();
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].className, "Editor");
  EXPECT_EQ(apps[1].className, "XLegacy");
}

}  // namespace
}  // namespace orvane::platform::desktop

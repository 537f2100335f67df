#include "Platform/Desktop/X11/X11ClientList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "../XvfbTest.h"

#include <X11/Xlib.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

using X11ClientListTest = test::XvfbTest;

TEST_F(X11ClientListTest, ListsOneEntryPerProcessInClientListOrder) {
  X11ClientList list(connection_, loop_);
  EXPECT_TRUE(list.applications().empty());  // no window manager yet
  int changes = 0;
  std::vector<bool> cameOrWent;
  auto observation = list.observeChanges([&](const X11ClientListChange& change) {
    ++changes;
    cameOrWent.push_back(change.applicationsCameOrWent);
  });

  const long self = getpid();
  const unsigned long editor1 = topLevel("editor", "Editor", self);
  const unsigned long viewer = topLevel("viewer", "Lunar", 4242, true);
  const unsigned long editor2 = topLevel("editor", "Editor", self, true);
  const unsigned long legacy = topLevel("xlegacy", "XLegacy", std::nullopt);
  setRootWindows("_NET_CLIENT_LIST", {editor1, viewer, editor2, legacy});
  setRootWindows("_NET_ACTIVE_WINDOW", {editor2});

  const std::vector<X11Application> expected{
      {self, "Editor", "editor", true, false},  // one of its two windows is not minimised
      {4242, "Lunar", "viewer", false, true},
      {std::nullopt, "XLegacy", "xlegacy", false, false},
  };
  // The two properties may come as two changes: until both are read.
  EXPECT_TRUE(orvane::testing::spinUntil([&] { return changes >= 1 && list.applications() == expected; }));
  EXPECT_EQ(list.applications(), expected);

  EXPECT_TRUE(cameOrWent.front());

  // Another window becomes active: a change, but no application came or went.
  int before = changes;
  setRootWindows("_NET_ACTIVE_WINDOW", {viewer});
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes > before; }));
  EXPECT_FALSE(cameOrWent.back());
  EXPECT_TRUE(list.applications()[1].isActive);

  // A second window of a listed application changes nothing the observers care about.
  before = changes;
  const unsigned long viewer2 = topLevel("viewer", "Lunar", 4242, true);
  setRootWindows("_NET_CLIENT_LIST", {editor1, viewer, editor2, legacy, viewer2});
  orvane::testing::spinFor(150ms);
  EXPECT_EQ(changes, before);

  // The last window of an application closes: a change. A destroyed window still in the list
  // is skipped without an error.
  XDestroyWindow(client_, viewer);
  XDestroyWindow(client_, viewer2);
  setRootWindows("_NET_CLIENT_LIST", {editor1, editor2, legacy, viewer2});
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes > before; }));
  EXPECT_TRUE(cameOrWent.back());
  const auto apps = list.applications();
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].className, "Editor");
  EXPECT_EQ(apps[1].className, "XLegacy");
}

}  // namespace
}  // namespace orvane::platform::desktop

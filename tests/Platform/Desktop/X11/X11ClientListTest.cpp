#include "Platform/Desktop/X11/X11ClientList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../XvfbTest.h"
#include "support/desktop/RoundTripRelay.h"

#include <X11/Xlib.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

// The list reads through a relay that counts its round trips to the X server.
class X11ClientListTest : public test::XvfbTest {
 protected:
  void SetUp() override {
    test::XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    relay_ = std::make_unique<orvane::testing::RoundTripRelay>(displayName());
    ASSERT_FALSE(relay_->displayName().empty());
    services_ = XEventPump::open(relay_->displayName());
    ASSERT_TRUE(services_);
  }
  void TearDown() override {
    services_.reset();  // before its relay
    relay_.reset();
    test::XvfbTest::TearDown();
  }

  // Until everything the list heard of the test's changes so far is read and told: the server
  // has done the test client's requests and sent their events, the services' connection has
  // them, and the reads they started (one main-loop task) and their notifications (the next)
  // have run.
  void settle() {
    XSync(client_, False);
    XSync(services_->display(), False);
    services_->dispatchPending();
    bool done = false;
    loop_.post([&] { loop_.post([&] { done = true; }); });
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return done; }));
  }

  std::unique_ptr<orvane::testing::RoundTripRelay> relay_;
  std::shared_ptr<XEventPump> services_;
};

TEST_F(X11ClientListTest, ListsOneEntryPerProcessInClientListOrder) {
  X11ClientList list(services_, loop_);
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
  settle();
  const std::vector<X11Application> expected{
      {self, "Editor", "editor", true, false},  // one of its two windows is not minimised
      {4242, "Lunar", "viewer", false, true},
      {std::nullopt, "XLegacy", "xlegacy", false, false},
  };
  EXPECT_EQ(list.applications(), expected);
  // The two properties may be read as one change or two.
  ASSERT_GE(changes, 1);
  EXPECT_TRUE(cameOrWent.front());

  // Another window becomes active: a change, but no application came or went.
  int before = changes;
  setRootWindows("_NET_ACTIVE_WINDOW", {viewer});
  settle();
  ASSERT_EQ(changes, before + 1);
  EXPECT_FALSE(cameOrWent.back());
  EXPECT_TRUE(list.applications()[1].isActive);

  // A second window of a listed application changes nothing the observers care about.
  before = changes;
  const unsigned long viewer2 = topLevel("viewer", "Lunar", 4242, true);
  setRootWindows("_NET_CLIENT_LIST", {editor1, viewer, editor2, legacy, viewer2});
  settle();
  EXPECT_EQ(changes, before);

  // The last window of an application closes: a change. A destroyed window still in the list
  // is skipped without an error.
  XDestroyWindow(client_, viewer);
  XDestroyWindow(client_, viewer2);
  setRootWindows("_NET_CLIENT_LIST", {editor1, editor2, legacy, viewer2});
  settle();
  ASSERT_EQ(changes, before + 1);
  EXPECT_TRUE(cameOrWent.back());
  const auto apps = list.applications();
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].className, "Editor");
  EXPECT_EQ(apps[1].className, "XLegacy");
}

// A list as long as the property holds, nearly all of it ids of no window: a read is two round
// trips (the list, then every window's properties at once); the windows past the cap are not
// read, the ids of nothing are skipped, and none of their errors reaches Xlib's error handler.
TEST_F(X11ClientListTest, AHugeListIsReadInTwoRoundTripsUpToTheCap) {
  X11ClientList list(services_, loop_);
  int changes = 0;
  auto observation = list.observeChanges([&](const X11ClientListChange&) { ++changes; });
  services_->dispatchPending();  // as after any turn of the loop: nothing waits unseen
  const unsigned long editor = topLevel("editor", "Editor", 4001);
  const unsigned long viewer = topLevel("viewer", "Lunar", 4002, true);
  const unsigned long late = topLevel("late", "Late", 4003);
  std::vector<unsigned long> ids;
  // Ids in the range of a client that is not there.
  for (unsigned long i = 0; ids.size() < 65536; ++i) ids.push_back(0x1f000000UL + i);
  ids[1] = editor;
  ids[X11ClientList::kMaxWindows - 1] = viewer;
  ids[X11ClientList::kMaxWindows] = late;
  setRootWindows("_NET_CLIENT_LIST", ids);
  setRootWindows("_NET_ACTIVE_WINDOW", {editor});
  XSync(client_, False);

  const std::vector<X11Application> expected{{4001, "Editor", "editor", true, false},
                                             {4002, "Lunar", "viewer", false, true}};
  const auto before = relay_->roundTrips();
  EXPECT_EQ(list.applications(), expected);
  EXPECT_EQ(relay_->roundTrips() - before, 2u);
  // The list's changes, which came in while the read awaited its replies, are not left unseen.
  EXPECT_TRUE(orvane::testing::spinUntil([&] { return changes >= 1; }));
  EXPECT_TRUE(services_->sync());
}

// A burst of changes (a window manager mapping a session's windows) is read once.
TEST_F(X11ClientListTest, ABurstOfChangesIsReadOnce) {
  X11ClientList list(services_, loop_);
  int changes = 0;
  auto observation = list.observeChanges([&](const X11ClientListChange&) { ++changes; });
  std::vector<unsigned long> windows;
  for (int i = 0; i < 20; ++i) {
    windows.push_back(topLevel("app", ("App" + std::to_string(i)).c_str(), 5000 + i));
    setRootWindows("_NET_CLIENT_LIST", windows);
    setRootWindows("_NET_ACTIVE_WINDOW", {windows.back()});
  }
  XSync(client_, False);
  XSync(services_->display(), False);  // every change's event waits in the services' queue

  const auto before = relay_->roundTrips();
  services_->dispatchPending();
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes >= 1; }));
  EXPECT_EQ(relay_->roundTrips() - before, 2u);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.applications().size(), 20u);
}

}  // namespace
}  // namespace orvane::platform::desktop

/*
 * Tests NotificationCenter. post calls, synchronously, each observer registered under a name, in
 * registration order, and passes userInfo values with their types kept. The Observation handles
 * returned by addObserver stop delivery when reset or destroyed, and they stay valid after the
 * center is gone.
 */
#include "Platform/Notifications.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using orvane::platform::Notification;
using orvane::platform::NotificationCenter;
using orvane::platform::Observation;
using orvane::platform::Value;

namespace {

TEST(NotificationCenter, DeliversSynchronouslyInRegistrationOrderWithTypedValues) {
  NotificationCenter center;
  std::vector<std::string> order;
  Value seen;
  const Observation a = center.addObserver("regularBrightnessUpdated", [&](const Notification& n) {
    order.push_back("a");
    seen = n.userInfo.at("brightness");
  });
  const Observation b =
      center.addObserver("regularBrightnessUpdated", [&](const Notification&) { order.push_back("b"); });
  const Observation other =
      center.addObserver("other", [&](const Notification&) { order.push_back("other"); });

  // Only the "regularBrightnessUpdated" observers run, a first and b second, and "other" is never
  // called.
  center.post("regularBrightnessUpdated", {}, {{"brightness", 0.5f}});
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(std::holds_alternative<float>(seen));  // a Float stays a Float
  EXPECT_EQ(std::get<float>(seen), 0.5f);
}

TEST(NotificationCenter, DuplicateObservationsDeliverTwiceAndEachStopsOnItsOwn) {
  NotificationCenter center;
  int calls = 0, otherCalls = 0;
  Observation first = center.addObserver("stopOrvane", [&](const Notification&) { ++calls; });
  auto second =
      std::make_unique<Observation>(center.addObserver("stopOrvane", [&](const Notification&) { ++calls; }));
  const Observation other = center.addObserver("stopOrvane", [&](const Notification&) { ++otherCalls; });
  // Registrations are never merged, so two observers with the same behaviour count as two.
  EXPECT_EQ(center.observationCount("stopOrvane"), 3u);

  center.post("stopOrvane");
  EXPECT_EQ(calls, 2);

  first.reset();
  // Destroying the Observation through the unique_ptr stops it just as reset does.
  second.reset();  // destroyed
  EXPECT_EQ(center.observationCount("stopOrvane"), 1u);
  center.post("stopOrvane");
  EXPECT_EQ(calls, 2);
  // The remaining observer heard both posts, while the stopped ones heard only the first.
  EXPECT_EQ(otherCalls, 2);
}

// The set of observers is fixed when post starts, but each one is checked again before its call.
// An observer stopped during the post is skipped, and one added during the post waits for the next
// post.
TEST(NotificationCenter, PostWorksOnASnapshot) {
  NotificationCenter center;
  std::vector<std::string> calls;
  Observation second;
  std::vector<Observation> added;
  const Observation first = center.addObserver("n", [&](const Notification&) {
    calls.push_back("first");
    // second was registered after first, so stopping it here removes its call from this same post.
    second.reset();  // stopped during the post: not called any more
    added.push_back(center.addObserver("n", [&](const Notification&) { calls.push_back("added"); }));
  });
  second = center.addObserver("n", [&](const Notification&) { calls.push_back("second"); });

  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  // On this post, first runs and adds yet another observer, which is not called yet, and the
  // observer added during the previous post runs now.
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

// Destroying the center leaves the handle reporting active, and a later reset has nothing to stop.
TEST(NotificationCenter, AnObservationMayOutliveItsCentre) {
  Observation kept;
  {
    NotificationCenter center;
    kept = center.addObserver("n", [](const Notification&) {});
  }
  EXPECT_TRUE(kept.active());
  kept.reset();  // nothing left to stop: harmless
}

}  // namespace

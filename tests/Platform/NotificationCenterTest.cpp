#include "Platform/Notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvane::platform::Notification;
using orvane::platform::NotificationCenter;
using orvane::platform::Value;

namespace {

TEST(NotificationCenter, DeliversSynchronouslyInRegistrationOrderWithTypedValues) {
  NotificationCenter center;
  int a = 0, b = 0;
  std::vector<std::string> order;
  Value seen;
  center.addObserver(&a, "regularBrightnessUpdated", [&](const Notification& n) {
    order.push_back("a");
    seen = n.userInfo.at("brightness");
  });
  center.addObserver(&b, "regularBrightnessUpdated", [&](const Notification&) { order.push_back("b"); });
  center.addObserver(&b, "other", [&](const Notification&) { order.push_back("other"); });

  center.post("regularBrightnessUpdated", {}, {{"brightness", 0.5f}});
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(std::holds_alternative<float>(seen));  // a Float stays a Float
  EXPECT_EQ(std::get<float>(seen), 0.5f);
}

TEST(NotificationCenter, DuplicateRegistrationsDeliverTwiceAndRemovingAnOwnerClearsAll) {
  NotificationCenter center;
  int owner = 0, otherOwner = 0;
  int calls = 0, otherCalls = 0;
  center.addObserver(&owner, "stopOrvane", [&](const Notification&) { ++calls; });
  center.addObserver(&owner, "stopOrvane", [&](const Notification&) { ++calls; });
  center.addObserver(&otherOwner, "stopOrvane", [&](const Notification&) { ++otherCalls; });
  EXPECT_EQ(center.observationCount(&owner, "stopOrvane"), 2u);

  center.post("stopOrvane");
  EXPECT_EQ(calls, 2);

  center.removeObserver(static_cast<const void*>(&owner));
  EXPECT_EQ(center.observationCount(&owner, "stopOrvane"), 0u);
  center.post("stopOrvane");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(otherCalls, 2);
}

TEST(NotificationCenter, PostWorksOnASnapshot) {
  NotificationCenter center;
  int owner = 0;
  std::vector<std::string> calls;
  orvane::platform::ObserverId second = 0;
  center.addObserver(&owner, "n", [&](const Notification&) {
    calls.push_back("first");
    center.removeObserver(second);  // removed during the post: not called any more
    center.addObserver(&owner, "n", [&](const Notification&) { calls.push_back("added"); });
  });
  second = center.addObserver(&owner, "n", [&](const Notification&) { calls.push_back("second"); });

  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

}  // namespace

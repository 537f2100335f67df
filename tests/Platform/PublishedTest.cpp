/*
 * Checks the subscription rules of Published<int>. A sink hears the current value at once and then
 * every set, even one that repeats the value, until its Observation is reset. An Observation may
 * be reset from inside another subscriber's delivery, or after the Published itself is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Published.h"

namespace {

using orvane::platform::Observation;
using orvane::platform::Published;

TEST(Published, NewSubscribersGetTheCurrentValueThenEveryAssignment) {
  Published<int> value(7);
  std::vector<int> seen;
  auto subscription = value.sink([&](const int& v) { seen.push_back(v); });
  value.set(7);
  value.set(8);
  EXPECT_EQ(seen, (std::vector<int>{7, 7, 8}));
  subscription.reset();
  value.set(9);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(value.value(), 9);
}

TEST(Published, SubscriptionsMayEndDuringADeliveryAndOutliveTheValue) {
  auto value = std::make_unique<Published<int>>(0);
  std::vector<int> first, second;
  Observation secondSubscription;
  auto firstSubscription = value->sink([&](const int& v) {
    first.push_back(v);
    if (v == 1) secondSubscription.reset();
  });
  secondSubscription = value->sink([&](const int& v) { second.push_back(v); });
  value->set(1);
  EXPECT_EQ(first, (std::vector<int>{0, 1}));
  // The second sink heard only the initial 0, because the first sink, subscribed earlier, reset it
  // while delivering 1.
  EXPECT_EQ(second, (std::vector<int>{0}));
  EXPECT_EQ(value->subscriberCount(), 1u);

  value.reset();
  firstSubscription.reset();  // the value is gone: nothing to remove, nothing to crash
}

}  // namespace

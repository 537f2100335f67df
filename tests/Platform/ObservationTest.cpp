/*
 * Tests ObserverList, which delivers events asynchronously. notify queues one main-loop task per
 * event, and an observer hears the event only if it was added before notify and is still active at
 * delivery. Observation handles can be moved and stop on reset, on assignment over them, or when
 * the list ends. Event is a minimal payload.
 */
#include "Platform/Observation.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Platform/Sim/SimMainLoop.h"

namespace {

using orvane::platform::Observation;
using orvane::platform::ObserverList;

struct Event {
  int value = 0;
};

TEST(ObserverList, EachObserverHearsEachEventAsAMainLoopTaskInOrder) {
  orvane::sim::SimMainLoop loop;
  ObserverList<Event> list(loop);
  std::vector<int> heard;
  auto first = list.add([&](const Event& e) { heard.push_back(e.value); });
  auto second = list.add([&](const Event& e) { heard.push_back(10 * e.value); });
  // Each notify only queues a delivery, and nothing runs until runReady.
  list.notify({1});
  list.notify({2});
  EXPECT_TRUE(heard.empty()) << "never inside the call that caused the event";
  loop.runReady();
  // Events are delivered one after another, and within each event the observers run in the order
  // they were added.
  EXPECT_EQ(heard, (std::vector<int>{1, 10, 2, 20}));
}

TEST(ObserverList, ObserversAtTheEventHearItUnlessStoppedBeforeDelivery) {
  orvane::sim::SimMainLoop loop;
  ObserverList<Event> list(loop);
  std::vector<int> heard;
  auto stopped = list.add([&](const Event&) { heard.push_back(-1); });
  auto moved = list.add([&](const Event& e) { heard.push_back(e.value); });
  list.notify({1});
  // late was added after the notify, so it is not among that event's listeners.
  auto late = list.add([&](const Event&) { heard.push_back(99); });  // after the event
  // stopped is reset before delivery, so its queued delivery is dropped.
  stopped.reset();
  Observation holder = std::move(moved);  // moving keeps the observation alive
  EXPECT_FALSE(moved.active());
  loop.runReady();
  EXPECT_EQ(heard, (std::vector<int>{1}));
  // The two remaining entries are holder's registration and late.
  EXPECT_EQ(list.size(), 2u);

  holder = Observation();  // assigning over an observation stops it
  EXPECT_EQ(list.size(), 1u);
}

// When the list dies with a delivery still queued, that delivery is dropped, and resetting the
// orphaned observation is a no-op.
TEST(ObserverList, TheListMayDieBeforeItsObservationsAndItsQueuedDeliveries) {
  orvane::sim::SimMainLoop loop;
  int heard = 0;
  Observation observation;
  {
    ObserverList<Event> list(loop);
    observation = list.add([&](const Event&) { ++heard; });
    list.notify({1});
  }
  loop.runReady();
  EXPECT_EQ(heard, 0);
  observation.reset();  // harmless
  EXPECT_FALSE(observation.active());
}

TEST(ObserverList, EventsFromAnotherThreadArriveOnTheMainLoop) {
  orvane::sim::SimMainLoop loop;
  ObserverList<Event> list(loop);
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> heard;
  bool onMain = true;
  auto observation = list.add([&](const Event& e) {
    onMain = onMain && std::this_thread::get_id() == mainThread;
    heard.push_back(e.value);
  });
  // notify is called from a worker thread, but the deliveries run on the main thread at runReady,
  // in the order the events were posted.
  std::thread([&] {
    for (int i = 1; i <= 3; ++i) list.notify({i});
  }).join();
  EXPECT_TRUE(heard.empty());
  loop.runReady();
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(onMain);
}

}  // namespace

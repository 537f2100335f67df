#include "Platform/Lifetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Sim/SimMainLoop.h"

namespace {

using orvane::platform::Lifetime;

// An owner that defers its steps to the main loop, as the shell and the backends do.
struct Deferring {
  explicit Deferring(orvane::sim::SimMainLoop& mainLoop, std::vector<int>& log) : loop(mainLoop), ran(log) {}
  void later(int step) {
    loop.post([this, alive = lifetime.token(), step] {
      if (alive) ran.push_back(step);
    });
  }
  orvane::sim::SimMainLoop& loop;
  std::vector<int>& ran;
  Lifetime lifetime;
};

TEST(Lifetime, StepsQueuedByAnOwnerRunOnlyWhileItLives) {
  orvane::sim::SimMainLoop loop;
  std::vector<int> ran;
  auto kept = std::make_unique<Deferring>(loop, ran);
  auto gone = std::make_unique<Deferring>(loop, ran);
  kept->later(1);
  gone->later(2);
  kept->later(3);
  gone.reset();  // its queued steps outlive it
  loop.runReady();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));

  Lifetime::Token token = kept->lifetime.token();
  Lifetime::Token copy = token;
  EXPECT_TRUE(token.alive());
  kept.reset();
  EXPECT_FALSE(token);
  EXPECT_FALSE(copy.alive());
  EXPECT_FALSE(Lifetime::Token()) << "a token of no owner";
}

TEST(Lifetime, EndingEarlyStopsEveryTokenOldAndNew) {
  Lifetime lifetime;
  const Lifetime::Token before = lifetime.token();
  lifetime.end();
  EXPECT_FALSE(before);
  EXPECT_FALSE(lifetime.token());
  lifetime.end();  // again, and then the destructor: harmless
}

// Declared after the members, the lifetime has ended by the time they are destroyed: a callback
// that a member's destruction runs finds its owner gone.
TEST(Lifetime, DeclaredLastItEndsBeforeTheOtherMembersGo) {
  struct RunsOnDestruction {
    std::function<void()> callback;
    ~RunsOnDestruction() {
      if (callback) callback();
    }
  };
  struct Owner {
    RunsOnDestruction member;
    Lifetime lifetime;
  };
  std::vector<bool> seen;
  {
    Owner owner;
    owner.member.callback = [&seen, alive = owner.lifetime.token()] { seen.push_back(alive.alive()); };
    owner.member.callback();
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

}  // namespace

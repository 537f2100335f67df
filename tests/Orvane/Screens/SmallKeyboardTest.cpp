/*
 * Checks the small keyboard picture on the onboarding fixture's simulated clock. It slides in half
 * a second after insertion. It ignores brightness-change notifications until its timer total
 * passes kDeadTime, then lights the down or up key by the notified direction and releases the keys
 * 100 ms after the first press. goesOn tells the picture whether its page still runs, and changes
 * counts the picture's change callbacks.
 */
#include "Orvane/Screens/SmallKeyboard.h"

#include "OnboardingFixture.h"

namespace orvane::testing {
namespace {

class SmallKeyboardTest : public OnboardingTest {
 protected:
  // The picture appears at t = 0; its timer fires at 0.35, 0.7 and 1.05 s.
  void insert() {
    // Replaces any earlier picture, so each insert starts its own timers from the current time.
    keyboard = std::make_unique<SmallKeyboard>(
        mac->loop(), mac->center(), [this] { return goesOn; }, [this] { ++changes; });
  }
  std::pair<bool, bool> keys() const { return {keyboard->downTapped(), keyboard->upTapped()}; }

  std::unique_ptr<SmallKeyboard> keyboard;
  bool goesOn = true;
  int changes = 0;
};

TEST_F(SmallKeyboardTest, SlidesInHalfASecondAfterItAppears) {
  insert();
  at(499ms);
  EXPECT_FALSE(keyboard->animateKeyboard());
  at(500ms);
  EXPECT_TRUE(keyboard->animateKeyboard());
  // Inserted again, it starts from the beginning.
  insert();
  EXPECT_FALSE(keyboard->animateKeyboard());
  EXPECT_EQ(keyboard->timerTotal(), 0.0);
  at(1000ms);
  EXPECT_TRUE(keyboard->animateKeyboard());
}

TEST_F(SmallKeyboardTest, KeysCountOnlyFromTheThirdTimerFiring) {
  insert();
  // Up to 1049 ms the timer has fired at most twice, so presses in either direction light nothing;
  // the third firing at 1050 ms pushes the total past kDeadTime.
  for (auto t : {0ms, 349ms, 350ms, 700ms, 1049ms}) {
    at(t);
    pressBrightnessKey(std::int64_t{1});
    pressBrightnessKey(std::int64_t{-1});
    EXPECT_EQ(keys(), std::make_pair(false, false)) << t.count();
  }
  at(1050ms);
  EXPECT_GT(keyboard->timerTotal(), SmallKeyboard::kDeadTime);
  pressBrightnessKey(std::int64_t{1});
  EXPECT_TRUE(keyboard->upTapped());
}

TEST_F(SmallKeyboardTest, DirectionTable) {
  struct Case {
    platform::Value direction;
    bool down, up;
  };
  // Only int64_t directions count: 1 lights up, and every other integer, 0 and 7 included, lights
  // down. Doubles, floats, booleans, strings and an empty value light nothing.
  const Case cases[] = {
      {std::int64_t{1}, false, true},
      {std::int64_t{-1}, true, false},
      {std::int64_t{0}, true, false},
      {std::int64_t{7}, true, false},
      {1.0, false, false},
      {1.0f, false, false},
      {true, false, false},
      {std::string("1"), false, false},
      {platform::Value{}, false, false},
  };
  for (const Case& c : cases) {
    // A fresh simulated Mac for each case keeps keys and timers of one case out of the next.
    freshMac();
    insert();
    at(1100ms);
    pressBrightnessKey(c.direction);
    EXPECT_EQ(keys(), std::make_pair(c.down, c.up)) << c.direction.index();
    keyboard.reset();
  }
  freshMac();
  insert();
  at(1100ms);
  // A notification without user info lights neither key.
  mac->center().post(std::string(notification_names::systemBrightnessChanged));  // no user info
  EXPECT_EQ(keys(), std::make_pair(false, false));
}

TEST_F(SmallKeyboardTest, AKeyComesBackUpATenthOfASecondAfterItsFirstPress) {
  insert();
  at(1100ms);
  // The release is due 100 ms after the first press at 1100. The second press at 1150 does not
  // move it, so the key is still lit at 1199 and released at 1200.
  pressBrightnessKey(std::int64_t{1});
  at(1150ms);
  pressBrightnessKey(std::int64_t{1});  // still pressed: no change, no new release
  at(1199ms);
  EXPECT_TRUE(keyboard->upTapped());
  at(1200ms);
  EXPECT_FALSE(keyboard->upTapped());
  // The release's own change schedules one more release, which finds nothing to do.
  pressBrightnessKey(std::int64_t{1});
  at(1300ms);
  EXPECT_FALSE(keyboard->upTapped());
}

TEST_F(SmallKeyboardTest, UpAndDownWithinATenthComeBackTogether) {
  insert();
  at(1100ms);
  pressBrightnessKey(std::int64_t{1});
  at(1150ms);
  // Both keys come back at 1200, 100 ms after the first press, although down was pressed only 50
  // ms earlier.
  pressBrightnessKey(std::int64_t{-1});
  EXPECT_EQ(keys(), std::make_pair(true, true));
  at(1200ms);
  EXPECT_EQ(keys(), std::make_pair(false, false));
}

// A release due after the picture is gone, or after its page ended, touches nothing.
TEST_F(SmallKeyboardTest, NothingRunsOnceThePictureIsGoneOrItsPageEnded) {
  insert();
  at(1100ms);
  pressBrightnessKey(std::int64_t{-1});
  // Destroying the picture while a release is pending leaves no notification observers registered.
  keyboard.reset();
  at(2000ms);
  EXPECT_EQ(mac->center().observationCount(), 0u);

  insert();
  at(3200ms);
  pressBrightnessKey(std::int64_t{1});
  // With goesOn false, the release due at 3300 never runs: up stays lit, no change callback fires,
  // and a later down press is ignored.
  goesOn = false;
  const int before = changes;
  at(5000ms);
  EXPECT_TRUE(keyboard->upTapped());  // never released: nothing of it runs any more
  EXPECT_EQ(changes, before);
  pressBrightnessKey(std::int64_t{-1});
  EXPECT_FALSE(keyboard->downTapped());
}

}  // namespace
}  // namespace orvane::testing

/*
 * Checks that SingleInstance, keyed by a folder, lets one holder be first; a later start reports
 * not-first and triggers the first's onAnotherStart callback.
 */
#include "Platform/Desktop/SingleInstance.h"

#include <gtest/gtest.h>

#include <memory>

#include "DesktopTestSupport.h"
#include "support/TemporaryFolder.h"

using namespace std::chrono_literals;
using orvane::platform::desktop::SingleInstance;
using orvane::testing::spinUntil;
using orvane::testing::TemporaryFolder;

namespace {

TEST(SingleInstance, ASecondStartTellsTheFirstAndStandsBackUntilTheFirstEnds) {
  TemporaryFolder folder;
  auto first = std::make_unique<SingleInstance>(folder.path());
  ASSERT_TRUE(first->isFirst());
  int told = 0;
  first->onAnotherStart([&] { ++told; });

  SingleInstance second(folder.path());
  EXPECT_FALSE(second.isFirst());
  ASSERT_TRUE(spinUntil([&] { return told == 1; }));

  // Destroying the first gives up its claim, so a third start in the same folder is first.
  first.reset();
  SingleInstance third(folder.path());
  EXPECT_TRUE(third.isFirst());
}

}  // namespace

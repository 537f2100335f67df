#include "Platform/Host/HostMainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using orvane::platform::RunLoopMode;
using orvane::platform::Timer;
using orvane::platform::host::HostMainLoop;

namespace {

TEST(HostMainLoop, RunsDelayedWorkInOrderAndWorkPostedFromOtherThreadsUntilQuit) {
  HostMainLoop loop;
  std::vector<std::string> ran;
  loop.postAfter(30ms, [&] { ran.push_back("later"); });
  loop.postAfter(10ms, [&] { ran.push_back("sooner"); });
  int ticks = 0;
  loop.scheduleRepeating(5ms, RunLoopMode::Default, [&](Timer& t) {
    if (++ticks == 3) t.invalidate();
  });
  std::thread worker([&] {
    std::this_thread::sleep_for(50ms);
    loop.post([&] {
      ran.push_back(loop.isMainThread() ? "posted on main" : "posted elsewhere");
      loop.quit();
    });
  });
  const auto start = std::chrono::steady_clock::now();
  loop.run();
  worker.join();
  EXPECT_EQ(ran, (std::vector<std::string>{"sooner", "later", "posted on main"}));
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  EXPECT_EQ(loop.liveTimerCount(), 0u);
}

}  // namespace

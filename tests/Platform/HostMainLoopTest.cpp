#include "Platform/Host/HostMainLoop.h"

#include <gtest/gtest.h>

#include <thread>

// The order, timer, tracking and cross-thread rules every loop keeps are in the main-loop
// contract (MainLoopContractTest.cpp); here what only the host loop has.

using namespace std::chrono_literals;
using orvane::platform::host::HostMainLoop;

namespace {

TEST(HostMainLoop, QuitFromAnotherThreadEndsAnIdleRun) {
  HostMainLoop loop;
  std::thread worker;
  loop.post([&] {
    worker = std::thread([&] {
      std::this_thread::sleep_for(20ms);
      loop.quit();
    });
  });
  const auto start = std::chrono::steady_clock::now();
  loop.run();  // then nothing is due: without the quit's wake-up it would sleep for a second
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
}

}  // namespace

#include "Platform/Host/HostMainLoop.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

// The order, timer, tracking and cross-thread rules every loop keeps are in the main-loop
// contract (MainLoopContractTest.cpp); here what only the host loop has.

using namespace std::chrono_literals;
using orvane::platform::host::HostMainLoop;

namespace {

// Whether the thread sleeps (state S in /proc: here, the idle loop waiting for work).
bool threadSleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end = line.rfind(')');
  return end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'S';
}

TEST(HostMainLoop, QuitFromAnotherThreadEndsAnIdleRun) {
  // An idle run looks again only once an hour here: only the quit's wake-up can end it.
  HostMainLoop loop(1h);
  const auto mainThread = static_cast<pid_t>(::syscall(SYS_gettid));
  std::atomic<bool> ended{false};
  std::thread worker;
  loop.post([&] {
    worker = std::thread([&] {
      // Once the run is idle (a bound on the wait only keeps a broken loop from hanging).
      for (int i = 0; i < 60'000 && !threadSleeps(mainThread); ++i) std::this_thread::sleep_for(1ms);
      loop.quit();
      for (int i = 0; i < 60'000 && !ended; ++i) std::this_thread::sleep_for(1ms);
      if (!ended) {
        ADD_FAILURE() << "the quit did not wake the idle run";
        loop.post([] {});  // wakes it all the same, so that the test ends
      }
    });
  });
  loop.run();
  ended = true;
  worker.join();
}

}  // namespace

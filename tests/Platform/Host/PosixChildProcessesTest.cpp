/*
 * Tests PosixChildProcesses: run starts a program with its arguments as given and later calls back
 * with the exit status, or a signal's number, on a thread other than the caller's. It returns
 * false and never calls back when the program cannot start. The destructor waits for children,
 * including one started from within an exit callback.
 */
#include "Platform/Host/PosixChildProcesses.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace orvane::platform::host {
namespace {

// What a callback saw: the status and the thread it ran on.
struct Ended {
  std::int32_t status;
  std::thread::id thread;
};

TEST(PosixChildProcesses, ReportsTheExitStatusOrSignalOnAnotherThread) {
  struct Case {
    const char* command;
    std::int32_t status;
  };
  // The shell kills itself with SIGTERM, so the status reported is the signal number 15.
  for (const Case& c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"kill -TERM $$", 15}}) {
    PosixChildProcesses processes;
    std::promise<Ended> ended;
    ASSERT_TRUE(processes.run("/bin/sh", {"-c", c.command},
                              [&](std::int32_t status) { ended.set_value({status, std::this_thread::get_id()}); }));
    auto result = ended.get_future();
    // The 20 seconds only bound a hang.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready) << c.command;
    const Ended e = result.get();
    EXPECT_EQ(e.status, c.status) << c.command;
    EXPECT_NE(e.thread, std::this_thread::get_id());
  }
}

TEST(PosixChildProcesses, ArgumentsArriveAsGivenWithoutAShell) {
  PosixChildProcesses processes;
  std::promise<std::int32_t> ended;
  // "test" compares its arguments exactly: any splitting or expansion would change them.
  ASSERT_TRUE(processes.run("/usr/bin/test", {"a b $HOME", "=", "a b $HOME"},
                            [&](std::int32_t status) { ended.set_value(status); }));
  EXPECT_EQ(ended.get_future().get(), 0);
  // currentProcessId is this test process's own id.
  EXPECT_EQ(processes.currentProcessId(), ::getpid());
}

TEST(PosixChildProcesses, AnExitHandlerMayStartTheNextChildAndTheDestructorWaitsForBoth) {
  std::promise<std::int32_t> second;
  {
    PosixChildProcesses processes;
    ASSERT_TRUE(processes.run("/bin/sh", {"-c", "exit 1"}, [&](std::int32_t) {
      // Started from inside the first exit callback, while the first child's handling is still
      // running.
      processes.run("/bin/sh", {"-c", "exit 2"}, [&](std::int32_t status) { second.set_value(status); });
    }));
  }
  auto result = second.get_future();
  // Already ready with no waiting: the destructor returned only after the second child ended and
  // its callback ran.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(result.get(), 2);
}

TEST(PosixChildProcesses, AMissingProgramDoesNotStart) {
  PosixChildProcesses processes;
  bool called = false;
  EXPECT_FALSE(processes.run("/nonexistent/program", {}, [&](std::int32_t) { called = true; }));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace orvane::platform::host

/*
 * Builds a fake /proc tree in a temporary folder, one numbered folder per process with a comm file
 * and a NUL-separated cmdline, and checks what ProcRunningApplications lists from it. Listing goes
 * through runningApplications(), while observeRunningApplications() is polled on a simulated main
 * loop whose advance() moves time by whole poll intervals. The last case reads the machine's real
 * /proc.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Host/ProcRunningApplications.h"
#include "Platform/Sim/SimMainLoop.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;
using orvane::platform::host::ProcRunningApplications;
using orvane::testing::TemporaryFolder;

namespace {

void process(const fs::path& root, const std::string& pid, const std::string& comm, const std::string& cmdline) {
  const fs::path folder = root / "proc" / pid;
  fs::create_directories(folder);
  // comm gets a trailing newline as the kernel writes it; cmdline is written in binary so the NULs
  // between arguments survive.
  std::ofstream(folder / "comm") << comm << "\n";
  std::ofstream(folder / "cmdline", std::ios::binary) << cmdline;
}

std::vector<std::string> names(const ProcRunningApplications& source) {
  std::vector<std::string> out;
  // A missing localizedName shows as "?", so an unnamed application still takes its place in the
  // list.
  for (const auto& app : source.runningApplications()) out.push_back(app.localizedName.value_or("?"));
  return out;
}

TEST(ProcRunningApplications, TheUsersProcessesOldestFirst) {
  TemporaryFolder root;
  process(root.path(), "100", "Lunar", std::string("/opt/Lunar\0--quiet\0", 19));
  process(root.path(), "20", "Flux", std::string("Flux\0", 5));
  // An empty cmdline, as a kernel thread has; this process is expected to be left out.
  process(root.path(), "7", "kworker/0:1", "");
  // comm holds only the first 15 characters, and the expected list shows the full name from
  // cmdline; for 301, whose cmdline names python3, comm is kept.
  process(root.path(), "300", "a-very-long-nam", std::string("/opt/x/a-very-long-name-indeed\0-v\0", 34));
  process(root.path(), "301", "python3.11-conf", std::string("/usr/bin/python3\0", 17));
  // Entries whose names are not numbers must not be taken for processes.
  fs::create_directories(root.path() / "proc/self");
  fs::create_directories(root.path() / "proc/sys");
  orvane::sim::SimMainLoop loop;

  ProcRunningApplications mine(loop, root.path());
  // Expected in ascending pid order (20, 100, 300, 301), not in the order the folders were made
  // (100 first).
  EXPECT_EQ(names(mine), (std::vector<std::string>{"Flux", "Lunar", "a-very-long-name-indeed", "python3.11-conf"}));
  const auto first = mine.runningApplications().front();
  EXPECT_EQ(first.bundleIdentifier, std::nullopt);
  EXPECT_EQ(first.activationPolicy, orvane::platform::ActivationPolicy::Prohibited);

  // The folders belong to the user running the test, so a source for any other uid lists nothing.
  ProcRunningApplications someoneElses(loop, root.path(), ::getuid() + 1);
  EXPECT_TRUE(names(someoneElses).empty());
}

TEST(ProcRunningApplications, StartsAndEndsArePolledWhileObserved) {
  TemporaryFolder root;
  process(root.path(), "20", "Flux", std::string("Flux\0", 5));
  orvane::sim::SimMainLoop loop;
  ProcRunningApplications source(loop, root.path());
  int changes = 0;
  auto observation = source.observeRunningApplications([&](const auto&) { ++changes; });
  loop.advance(ProcRunningApplications::kDefaultPollInterval);
  // A poll that finds the same set of processes reports no change.
  EXPECT_EQ(changes, 0);

  process(root.path(), "42", "Lunar", std::string("Lunar\0", 6));
  loop.advance(ProcRunningApplications::kDefaultPollInterval);
  EXPECT_EQ(changes, 1);
  fs::remove_all(root.path() / "proc/20");
  loop.advance(ProcRunningApplications::kDefaultPollInterval);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(names(source), std::vector<std::string>{"Lunar"});
}

TEST(ProcRunningApplications, ThisMachineListsThisProgram) {
  orvane::sim::SimMainLoop loop;
  ProcRunningApplications source(loop);
  const auto all = names(source);
  const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
  EXPECT_NE(std::find(all.begin(), all.end(), self), all.end()) << self;
}

}  // namespace

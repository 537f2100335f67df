#include "Platform/Desktop/Services/DesktopRunningApplications.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "Platform/Desktop/Services/X11ClientList.h"
#include "Platform/TextFiles.h"
#include "XvfbTest.h"


namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

class DesktopRunningApplicationsTest : public test::XvfbTest {
 protected:
  // A top-level window of a process, listed by the (played) window manager.
  void addWindow(const char* className, long pid, bool active = false) {
    windows_.push_back(topLevel("instance", className, pid));
    setRootWindows("_NET_CLIENT_LIST", windows_);
    if (active) setRootWindows("_NET_ACTIVE_WINDOW", {windows_.back()});
  }
  static RunningApplication process(const std::string& name) {
    return {.localizedName = name, .activationPolicy = ActivationPolicy::Prohibited};
  }

  std::vector<unsigned long> windows_;
};

TEST_F(DesktopRunningApplicationsTest, WindowedApplicationsFirstAndEachProcessOnce) {
  const std::string self = trimmedAscii(readSmallFile("/proc/self/comm").value_or(""));
  ASSERT_FALSE(self.empty());
  std::vector<RunningApplication> processes{process("bash"), process(self), process("sleep")};
  std::function<void()> processesChanged;
  X11ClientList windows(connection_, loop_);
  DesktopRunningApplications apps(loop_, &windows,
                                  {[&] { return processes; },
                                   [&](std::function<void()> handler) {
                                     processesChanged = std::move(handler);
                                     return Observation([&] { processesChanged = nullptr; });
                                   }});
  int changes = 0;
  auto observation = apps.observeRunningApplications([&] { ++changes; });

  addWindow("Editor", getpid(), true);
  addWindow("Lunar", 999999);  // a client on another host: its process id is not ours to find
  ASSERT_TRUE(loop_.pumpUntil([&] { return changes >= 1; }));
  loop_.pumpFor(100ms);

  const auto list = apps.runningApplications();
  std::vector<std::optional<std::string>> names;
  for (const auto& a : list) names.push_back(a.localizedName);
  EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"Editor", "Lunar", "bash", "sleep"}));
  EXPECT_EQ(list[0].activationPolicy, ActivationPolicy::Regular);
  EXPECT_EQ(list[2].activationPolicy, ActivationPolicy::Prohibited);
  ASSERT_TRUE(apps.frontmostApplication());
  EXPECT_EQ(apps.frontmostApplication()->localizedName, "Editor");

  // The process list's own changes reach the observers too.
  const int before = changes;
  ASSERT_TRUE(processesChanged);
  processes.push_back(process("make"));
  processesChanged();
  EXPECT_TRUE(loop_.pumpUntil([&] { return changes == before + 1; }));
  EXPECT_EQ(apps.runningApplications().back().localizedName, "make");
}

TEST_F(DesktopRunningApplicationsTest, WithoutADisplayTheProcessListServesAlone) {
  DesktopRunningApplications apps(loop_, nullptr, {[] { return std::vector{process("bash")}; }, nullptr});
  ASSERT_EQ(apps.runningApplications().size(), 1u);
  EXPECT_FALSE(apps.frontmostApplication());
  auto observation = apps.observeRunningApplications([] {});
  EXPECT_TRUE(observation.active());
}

}  // namespace
}  // namespace orvane::platform::desktop

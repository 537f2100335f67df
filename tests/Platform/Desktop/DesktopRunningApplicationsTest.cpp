#include "Platform/Desktop/DesktopRunningApplications.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <string>

#include "Platform/Desktop/X11/X11ClientList.h"
#include "Platform/Host/ProcRunningApplications.h"
#include "XvfbTest.h"
#include "support/TemporaryFolder.h"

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
  // A process name of this test process's own (within the kernel's 15 characters): other
  // programs on the machine, other runs of these tests among them, start their own.
  static std::string ownName(const char* stem) { return stem + std::to_string(::getpid()); }
  static long count(const std::vector<RunningApplication>& apps, const std::string& name) {
    return std::count_if(apps.begin(), apps.end(), [&](const auto& a) { return a.localizedName == name; });
  }

  std::vector<unsigned long> windows_;
};

// This machine's real process list, with a process of the test's own coming and going.
TEST_F(DesktopRunningApplicationsTest, WindowedApplicationsFirstAndEachProcessOnce) {
  // Under a name of its own: other programs on the machine start and end their own "sleep".
  orvane::testing::TemporaryFolder folder;
  const std::string probe = ownName("wprobe");
  const auto program = folder.path() / probe;
  std::filesystem::create_symlink("/bin/sleep", program);
  QProcess sleeper;
  sleeper.start(QString::fromStdString(program.string()), {"30"});
  ASSERT_TRUE(sleeper.waitForStarted());
  const long sleeperPid = sleeper.processId();

  host::ProcRunningApplications processes(loop_, "/", host::ProcRunningApplications::currentUser(), 50ms);
  X11ClientList windows(connection_, loop_);
  DesktopRunningApplications apps(loop_, &windows, processes);
  int changes = 0;
  auto observation = apps.observeRunningApplications([&](const RunningApplicationsChange&) { ++changes; });

  auto list = apps.runningApplications();
  EXPECT_GE(count(list, probe), 1);
  const long probesBefore = count(list, probe);

  // The sleeper gets a window: it is listed by its class now, first, and not again by name.
  addWindow("Sleeper", sleeperPid, true);
  addWindow("Lunar", 999999);  // a client of another host: its process is not in our list
  // Two windows may come as two changes: until both are listed.
  ASSERT_TRUE(orvane::testing::spinUntil([&] {
    const auto now = apps.runningApplications();
    return changes >= 1 && count(now, "Sleeper") == 1 && count(now, "Lunar") == 1;
  }));
  list = apps.runningApplications();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0].localizedName, "Sleeper");
  EXPECT_EQ(list[0].activationPolicy, ActivationPolicy::Regular);
  EXPECT_EQ(list[1].localizedName, "Lunar");
  EXPECT_EQ(count(list, probe), probesBefore - 1);
  EXPECT_EQ(apps.frontmostApplication()->localizedName, "Sleeper");
  for (std::size_t i = 2; i < list.size(); ++i) EXPECT_EQ(list[i].activationPolicy, ActivationPolicy::Prohibited);

  // The process ends (its window stays listed until the window manager drops it).
  const int before = changes;
  sleeper.kill();
  sleeper.waitForFinished();
  setRootWindows("_NET_CLIENT_LIST", {windows_[1]});
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes > before; }));
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return count(apps.runningApplications(), "Sleeper") == 0; }));
  list = apps.runningApplications();
  EXPECT_EQ(count(list, probe), probesBefore - 1);
}

// Launches and quits come from the client list; the process list is read when asked for, never
// polled (its poll would be the program's main cost while idle), and focus changes are no launch.
TEST_F(DesktopRunningApplicationsTest, OnlyApplicationsThatComeOrGoAreAnnounced) {
  host::ProcRunningApplications processes(loop_, "/", host::ProcRunningApplications::currentUser(), 20ms);
  X11ClientList windows(connection_, loop_);
  DesktopRunningApplications apps(loop_, &windows, processes);
  // Read by the client list before anyone observes the applications: its coming is no news to
  // the observer below.
  int read = 0;
  auto listRead = windows.observeChanges([&](const X11ClientListChange&) { ++read; });
  addWindow("Editor", 4242);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return read >= 1; }));
  listRead = {};
  int changes = 0;
  auto observation = apps.observeRunningApplications([&](const RunningApplicationsChange&) { ++changes; });

  // A process without windows starts (under a name of its own): listed at the next read,
  // announced by nobody.
  orvane::testing::TemporaryFolder folder;
  const std::string probe = ownName("qprobe");
  const auto program = folder.path() / probe;
  std::filesystem::create_symlink("/bin/sleep", program);
  EXPECT_EQ(count(apps.runningApplications(), probe), 0);
  QProcess sleeper;
  sleeper.start(QString::fromStdString(program.string()), {"30"});
  ASSERT_TRUE(sleeper.waitForStarted());
  orvane::testing::spinFor(200ms);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(count(apps.runningApplications(), probe), 1);

  // The active window changes: no application came or went.
  setRootWindows("_NET_ACTIVE_WINDOW", {windows_.back()});
  ASSERT_TRUE(orvane::testing::spinUntil([&] {
    const auto front = apps.frontmostApplication();
    return front && front->localizedName == "Editor";
  }));
  orvane::testing::spinFor(200ms);  // a change would be announced by now: none is
  EXPECT_EQ(changes, 0);

  // An application opens its first window.
  addWindow("Lunar", 4343);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes == 1; }));
  sleeper.kill();
  sleeper.waitForFinished();
}

TEST_F(DesktopRunningApplicationsTest, WithoutADisplayTheProcessListServesAlone) {
  host::ProcRunningApplications processes(loop_);
  DesktopRunningApplications apps(loop_, nullptr, processes);
  const auto list = apps.runningApplications();
  EXPECT_FALSE(list.empty());  // this test's own process at least
  for (const auto& app : list) EXPECT_EQ(app.activationPolicy, ActivationPolicy::Prohibited);
  EXPECT_FALSE(apps.frontmostApplication());
}

}  // namespace
}  // namespace orvane::platform::desktop

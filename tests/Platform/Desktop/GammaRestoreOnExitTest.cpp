// Every way the program is told to end puts Orvane's ramps back: a child writes a ramp and is
// sent a signal while the test's own X connection stays open (Xvfb keeps ramps faithfully only
// while some connection lives).
#include <gtest/gtest.h>

#include <QApplication>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "Platform/Desktop/Ui/DesktopAlerts.h"
#include "Platform/Desktop/DesktopDisplayConfig.h"
#include "Platform/Desktop/Linux/ExitSignals.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/RandrGammaMethod.h"
#include "Platform/Desktop/X11/RandrOutputs.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"

// Passed to posix_spawn so the child inherits the test's DISPLAY and the rest of its environment.
extern char** environ;

using namespace orvane::platform::desktop;

// Exit code 2 marks a missing argument and 3 a failed write; neither prints "written", so the
// parent's check fails.
int orvane::testing::gammaWriterChild(int argc, char** argv) {
  if (argc < 3) return 2;
  const auto id = static_cast<orvane::platform::DisplayId>(std::stoul(argv[2]));
  XDisplayHandle x;
  DesktopDisplayConfig config(x, std::make_unique<RandrGammaMethod>(x));
  ExitSignals exitSignals;
  // An alert is open, as after a failed enable: it refuses to close, and must not keep the
  // program (and its ramp) alive.
  orvane::platform::desktop::QtMainLoop loop;
  orvane::platform::desktop::DesktopAlerts alerts(loop);
  alerts.beginSheet(nullptr, {orvane::platform::AlertStyle::Warning, "Could not enable", "", {"OK", "Debug"}},
                    nullptr);
  std::vector<float> table(256);
  // Example: entry 0 is 0 and entry 255 is 0.3, a ramp clearly unlike the test's.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = 0.3f * static_cast<float>(i) / 255.0f;
  if (!config.setTransfer(id, 256, table, table, table).ok()) return 3;
  // Printed only after setTransfer succeeded, so the parent signals only once the dimmed ramp is
  // on the server; flushed because stdout is a pipe and would otherwise be buffered.
  std::printf("written\n");
  std::fflush(stdout);
  // Runs until the signal ends the loop; its return becomes the exit status the parent checks.
  return QCoreApplication::exec();
}

namespace {

class GammaRestoreOnExit : public ::testing::TestWithParam<int> {};

TEST_P(GammaRestoreOnExit, ASignalEndsTheProgramThroughItsOrdinaryPathAndTheRampComesBack) {
  XDisplayHandle x;
  RandrGammaMethod gamma(x);
  const auto outputs = readRandrOutputs(x);
  ASSERT_FALSE(outputs.empty());
  const auto crtc = outputs.front().crtc;
  GammaRamp theirs;
  for (int i = 0; i < gamma.size(crtc); ++i) {
    // For a 256-entry ramp the last value is 51000, within 16 bits; blue at a third keeps the ramp
    // unlike identity.
    const auto v = static_cast<std::uint16_t>(i * 200);
    theirs.red.push_back(v);
    theirs.green.push_back(v);
    theirs.blue.push_back(static_cast<std::uint16_t>(v / 3));
  }
  // Stands for the setting the child must put back on exit.
  ASSERT_TRUE(gamma.write(crtc, theirs));

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes into the pipe, whose read end the child does not keep.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string id = std::to_string(outputs.front().id);
  char self[] = "/proc/self/exe";
  char flag[] = "--gamma-writer-child";
  std::vector<char*> args{self, flag, const_cast<char*>(id.c_str()), nullptr};
  pid_t child = -1;
  // Spawns this same test program in its child mode.
  ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", &actions, nullptr, args.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  char line[16] = {};
  FILE* childOut = ::fdopen(out[0], "r");
  // fgets stops at the first newline; an end of file before any line, as when the child exits
  // early, gives nullptr.
  const bool written = std::fgets(line, sizeof line, childOut) != nullptr && std::string(line) == "written\n";
  EXPECT_TRUE(written);
  if (written) {
    // The child's ramp differs, proving its write reached the server before the signal.
    EXPECT_NE(gamma.read(crtc), theirs);
  }

  ::kill(child, GetParam());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::fclose(childOut);
  // Passing needs a normal exit, not death by the signal: the signal must lead through the
  // ordinary exit path.
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(gamma.read(crtc), theirs);
}

// glibc's sigabbrev_np names each case without the SIG prefix, as TERM, INT and HUP.
INSTANTIATE_TEST_SUITE_P(Signals, GammaRestoreOnExit, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace

// The X server going first: whichever connection finds it gone (Qt's or one of Orvane's own
// Xlib ones), the steps that need no X server run once and the program ends with status 1,
// instead of Qt's or Xlib's exit(1) that runs none of them. A child on an X server of its own is
// left without it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../DesktopTestSupport.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"
#include "Platform/Desktop/X11/XServerLoss.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

extern char** environ;

using orvane::platform::desktop::XDisplayHandle;
using orvane::platform::desktop::XServerLoss;

int orvane::testing::xServerLossChild(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string mode = argv[2];
  const std::filesystem::path folder = argv[3];
  // The steps: what the program's own need no X server for (here: a note, and a file removed).
  XServerLoss loss([folder] {
    std::ofstream(folder / "steps", std::ios::app) << "ran\n";
    std::filesystem::remove(folder / "socket");
  });
  if (mode == "qt") {
    // Only Qt's connection: the event loop finds the server gone.
    QApplication app(argc, argv);
    QTimer::singleShot(0, [] {
      std::printf("ready\n");
      std::fflush(stdout);
    });
    return QApplication::exec();
  }
  // Only one of Orvane's own Xlib connections, busy with requests.
  XDisplayHandle x;
  if (!x.isOpen()) return 3;
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    x.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

namespace {

class XServerLossTest : public ::testing::TestWithParam<const char*> {};

TEST_P(XServerLossTest, TheStepsThatNeedNoXServerRunOnceAndTheProgramEnds) {
  orvane::testing::TemporaryFolder folder;
  std::ofstream(folder.path() / "socket") << "";
  std::optional<orvane::testing::XvfbServer> server;
  server.emplace("640x480x24", 300);

  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("DISPLAY=")) continue;
    env.emplace_back(*e);
  }
  env.push_back("DISPLAY=" + server->displayName());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string mode = GetParam();
  std::string where = folder.path().string();
  char self[] = "/proc/self/exe";
  char flag[] = "--x-server-loss-child";
  std::vector<char*> args{self, flag, mode.data(), where.data(), nullptr};
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", &actions, nullptr, args.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  FILE* childOut = ::fdopen(out[0], "r");
  char line[16] = {};
  EXPECT_TRUE(std::fgets(line, sizeof line, childOut) != nullptr && std::string(line) == "ready\n");
  std::fclose(childOut);

  server.reset();  // the X server goes first

  // A limit that only bounds a hang.
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 6000 && ended == 0; ++i) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the program kept running without its X server";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), XServerLoss::kExitStatus);
  std::ifstream steps(folder.path() / "steps");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(steps), {}), "ran\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "socket"));
}

INSTANTIATE_TEST_SUITE_P(Connections, XServerLossTest, ::testing::Values("qt", "xlib"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace

// The desktop program itself (Orvane/App: main.cpp and the desktop composition), started as a
// user or a desktop starts it: its command line as a user meets it, its resources, its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include "DesktopTestSupport.h"
#include "Platform/Desktop/Linux/SingleInstance.h"
#include "Platform/Desktop/X11/XServerLoss.h"
#include "Platform/Host/LinuxSystemInfo.h"
#include "support/SuiteLockHolder.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"
#include "support/desktop/XDesktopClient.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// This process's environment without the named variables, with `extra` added.
std::vector<std::string> environmentWith(const std::vector<std::string_view>& without,
                                         const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const bool dropped = std::any_of(without.begin(), without.end(), [&](std::string_view name) {
      return entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=';
    });
    if (!dropped) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// A started program, its standard output and error going to files in `folder`.
class Started {
 public:
  Started(const fs::path& program, const std::vector<std::string>& arguments, std::vector<std::string> env,
          const fs::path& workingDirectory, const fs::path& folder)
      : out_(folder / "stdout"), err_(folder / "stderr") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    std::string name = program.string();
    std::vector<std::string> args = arguments;
    std::vector<char*> argv{name.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Started() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
  }
  // Waits until the program ends or `done` holds, with a limit that only bounds a hang unless
  // another is given.
  bool waitFor(
      const std::function<bool()>& done = [] { return false; }, std::chrono::milliseconds limit = 60s) {
    for (auto waited = 0ms; waited < limit; waited += 10ms) {
      if (!running() || done()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  void signal(int number) {
    if (running()) ::kill(pid_, number);
  }
  // The exit status once it ended by itself; -1 otherwise.
  int exitStatus() {
    waitFor();
    return status_ && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }
  std::string out() const { return contentOf(out_); }
  std::string err() const { return contentOf(err_); }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  fs::path out_;
  fs::path err_;
};

// The build's program's environment with its session folder, settings and home in `folder` (so
// that it reads nothing of this machine's user); with `display`, on that display.
std::vector<std::string> ownEnvironment(const fs::path& folder, const std::string& display) {
  std::vector<std::string> extra{"XDG_RUNTIME_DIR=" + (folder / "run").string(),
                                 "XDG_CONFIG_HOME=" + (folder / "config").string(),
                                 "XDG_DATA_HOME=" + (folder / "data").string(), "HOME=" + folder.string()};
  if (!display.empty()) extra.push_back("DISPLAY=" + display);
  return environmentWith({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME", "DISPLAY"}, extra);
}

TEST(CommandLine, AStartWhileOrvaneRunsSaysOnlyThat) {
  using orvane::platform::desktop::InstanceRequest;
  using orvane::platform::desktop::SingleInstance;
  orvane::testing::TemporaryFolder folder;
  fs::create_directory(folder.path() / "run");
  ::chmod((folder.path() / "run").c_str(), 0700);
  // The running copy, as far as a later start can tell.
  SingleInstance first(folder.path() / "run");
  ASSERT_TRUE(first.isFirst());
  std::vector<InstanceRequest> heard;
  first.listen([&](InstanceRequest request) { heard.push_back(request); });

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--toggle"}, std::vector<std::string>{"--open-menu"}}) {
    SCOPED_TRACE(arguments.empty() ? "(no arguments)" : arguments[0]);
    // (A later start never reaches the display: this one names none that exists.)
    Started run(ORVANE_PROGRAM, arguments, ownEnvironment(folder.path(), ":999"), folder.path(), folder.path());
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_EQ(run.err(), "orvane: Orvane already runs in this session; it was told about this start.\n");
    EXPECT_EQ(run.out(), "");
  }
  EXPECT_TRUE(orvane::testing::spinUntil([&] { return heard.size() == 3; }));
}

TEST(CommandLine, MoreThanOneActionInOneStartIsRefused) {
  orvane::testing::TemporaryFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--toggle", "--open-menu"},
       "orvane: '--open-menu' after '--toggle': one action at a time (try --help)\n"},
      {{"--open-menu", "--toggle"},
       "orvane: '--toggle' after '--open-menu': one action at a time (try --help)\n"},
      {{"--toggle", "--toggle"}, "orvane: '--toggle' after '--toggle': one action at a time (try --help)\n"},
      {{"--simulated-displays", "--open-menu", "--autostart", "--open-menu"},
       "orvane: '--open-menu' after '--open-menu': one action at a time (try --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    // No display: were the line taken, the program would stop there, with another status.
    Started run(ORVANE_PROGRAM, c.arguments, ownEnvironment(folder.path(), {}), folder.path(), folder.path());
    EXPECT_EQ(run.exitStatus(), 2);
    EXPECT_EQ(run.err(), c.error);
    EXPECT_EQ(run.out(), "");
  }
}

// A copy of the program away from its build (or a broken installation), started in a folder
// that holds resources: it finds none of its own and never takes those of the working
// directory. Help, the version and the simulated Mac need none; the desktop says what is wrong.
TEST(DesktopProgram, WithoutItsResourcesOnlyTheDesktopIsRefused) {
  orvane::testing::TemporaryFolder folder;
  const fs::path copy = folder.path() / "copy" / "orvane";
  fs::create_directories(copy.parent_path());
  std::error_code linked;
  fs::create_hard_link(ORVANE_PROGRAM, copy, linked);
  if (linked) fs::copy_file(ORVANE_PROGRAM, copy);
  const fs::path work = folder.path() / "work";
  fs::create_directories(work);
  fs::copy(ORVANE_TEST_RESOURCES, work / "resources", fs::copy_options::recursive);
  const orvane::platform::host::FileBundle shipped(ORVANE_TEST_RESOURCES);

  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> env;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // part of standard error
  };
  const std::vector<Case> cases = {
      {{"--help"}, {}, 0, "usage: orvane", ""},
      {{"--version"},
       {},
       0,
       "orvane " + shipped.infoString("CFBundleShortVersionString").value_or("?") + " (" +
           shipped.infoString("CFBundleVersion").value_or("?") + ")\n",
       ""},
      {{"--simulate"}, {}, 0, "", ""},
      {{}, {}, 1, "", "orvane: no resources found for \"" + copy.string() + "\""},
      {{}, {"ORVANE_RESOURCES=resources"}, 1, "", "$ORVANE_RESOURCES must be an absolute path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(no arguments)" : c.arguments[0]);
    Started program(copy, c.arguments, environmentWith({"ORVANE_RESOURCES", "DISPLAY", "WAYLAND_DISPLAY"}, c.env),
                    work, folder.path());
    EXPECT_EQ(program.exitStatus(), c.status) << program.err();
    EXPECT_TRUE(program.out().starts_with(c.out)) << program.out();
    EXPECT_NE(program.err().find(c.err), std::string::npos) << program.err();
  }
}

// The X server going first ends the program after the steps that need none, its
// single-instance socket removed among them.
TEST(DesktopProgram, TheXServerGoingTakesTheSingleInstanceSocketWithIt) {
  orvane::testing::TemporaryFolder folder;
  const fs::path home = folder.path() / "home";
  const fs::path runtime = folder.path() / "run";
  fs::create_directories(home);
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  std::optional<orvane::testing::XvfbServer> server;
  server.emplace("640x480x24", 320);

  const fs::path socket = runtime / "orvane.socket";
  Started program(ORVANE_PROGRAM, {},
                  environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                   "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "DBUS_SESSION_BUS_ADDRESS"},
                                  {"DISPLAY=" + server->displayName(), "HOME=" + home.string(),
                                   "XDG_RUNTIME_DIR=" + runtime.string(),
                                   "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder.path() / "no-bus").string()}),
                  folder.path(), folder.path());
  ASSERT_TRUE(program.waitFor([&] { return fs::exists(socket); }));
  ASSERT_TRUE(program.running()) << program.err();

  server.reset();  // the X server goes first
  EXPECT_EQ(program.exitStatus(), 1) << program.err();
  EXPECT_FALSE(fs::exists(socket));
}

// Every way the program ends while other programs hold both of its preference suites' locks:
// the writes still waiting are dropped within the end's one bound, and each is named.
TEST(DesktopProgram, EveryWayOutNamesThePreferenceWritesItDrops) {
  enum class Way { quit, signal, xServerGone };
  struct Case {
    const char* name;
    Way way;
    int signal;
    int status;
  };
  const Case cases[] = {
      {"the menu's Quit", Way::quit, 0, 0},
      {"SIGTERM", Way::signal, SIGTERM, 0},
      {"SIGINT", Way::signal, SIGINT, 0},
      {"SIGHUP", Way::signal, SIGHUP, 0},
      {"the X server's end", Way::xServerGone, 0, orvane::platform::desktop::XServerLoss::kExitStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orvane::testing::TemporaryFolder folder;
    const fs::path home = folder.path() / "home";
    const fs::path runtime = folder.path() / "run";
    const fs::path preferences = folder.path() / "config" / "orvane";
    const fs::path log = folder.path() / "data" / "Orvane" / "orvane-technical.log";
    for (const auto& made : {home, runtime, preferences, folder.path() / "opener", folder.path() / "tray"}) {
      fs::create_directories(made);
    }
    ::chmod(runtime.c_str(), 0700);
    // No onboarding window: the keys typed below go to the menu alone.
    std::ofstream(preferences / "com.quillmoss.orvane.json")
        << R"({"seenOnboarding": true, "seenV2Onboarding": true})";
    std::optional<orvane::testing::XvfbServer> server;
    server.emplace("640x480x24", 330);
    const auto env = environmentWith(
        {"DISPLAY", "WAYLAND_DISPLAY", "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
         "XDG_STATE_HOME", "XDG_CACHE_HOME", "DBUS_SESSION_BUS_ADDRESS"},
        {"DISPLAY=" + server->displayName(), "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
         "XDG_CONFIG_HOME=" + (folder.path() / "config").string(),
         "XDG_DATA_HOME=" + (folder.path() / "data").string(),
         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder.path() / "no-bus").string()});
    // The menu needs a tray to hang from.
    std::optional<Started> tray;
    if (c.way == Way::quit) {
      tray.emplace("/usr/bin/trayer", std::vector<std::string>{"--edge", "top", "--height", "24"}, env,
                   folder.path(), folder.path() / "tray");
    }
    Started program(ORVANE_PROGRAM, {}, env, folder.path(), folder.path());
    ASSERT_TRUE(program.waitFor([&] { return fs::exists(runtime / "orvane.socket"); }));
    ASSERT_TRUE(program.running()) << program.err();

    orvane::testing::SuiteLockHolder standardHeld(preferences / "com.quillmoss.orvane.json");
    orvane::testing::SuiteLockHolder mailboxHeld(preferences / "com.orvane.shortcuts.json");
    // A command whose removal then waits for the lock.
    ASSERT_TRUE(mailboxHeld.write(R"({"orvane_state": "enable"})"));
    const auto logged = [&](std::string_view text) { return contentOf(log).find(text) != std::string::npos; };
    ASSERT_TRUE(program.waitFor([&] { return logged("writes to com.orvane.shortcuts.json wait"); }));
    ASSERT_TRUE(program.running()) << program.err();

    switch (c.way) {
      case Way::quit: {
        // "Quit Orvane" is the menu's last item: Up from nothing chosen, then Return. The menu is
        // opened by a later start, again until the program hears the keys.
        orvane::testing::XDesktopClient user(server->displayName().c_str());
        ASSERT_TRUE(user.isOpen());
        for (int attempt = 0; attempt < 60 && program.running() && !logged("app terminating"); ++attempt) {
          Started opener(ORVANE_PROGRAM, {"--open-menu"}, env, folder.path(), folder.path() / "opener");
          EXPECT_EQ(opener.exitStatus(), 0) << opener.err();
          std::this_thread::sleep_for(200ms);
          user.key(XK_Up);
          user.key(XK_Return);
          program.waitFor([&] { return logged("app terminating"); }, 1s);
        }
        break;
      }
      case Way::signal:
        program.signal(c.signal);
        break;
      case Way::xServerGone:
        server.reset();
        break;
    }
    EXPECT_EQ(program.exitStatus(), c.status) << program.err();
    // In the log, or on standard error where the log is gone.
    const std::string said = contentOf(log) + program.err();
    EXPECT_NE(
        said.find(
            "ERROR preferences: not written to com.orvane.shortcuts.json (another program still holds its "
            "lock): change orvane_state"),
        std::string::npos)
        << said;
    EXPECT_TRUE(standardHeld.release());
    EXPECT_TRUE(mailboxHeld.release());
  }
}

}  // namespace

// The desktop program itself (Orvane/App: main.cpp and the desktop composition), started as a
// user or a desktop starts it: its command line as a user meets it, its resources, its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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
  pid_t pid() const { return pid_; }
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

// The build's program as a desktop session starts it, on `display`, with its home, temporary
// directory and settings in `folder` (made here) and `runtime` as $XDG_RUNTIME_DIR (none: unset).
std::vector<std::string> desktopEnvironment(const fs::path& folder, const std::string& display,
                                            const std::optional<fs::path>& runtime) {
  for (const char* own : {"home", "tmp"}) fs::create_directories(folder / own);
  std::vector<std::string> extra{"DISPLAY=" + display, "HOME=" + (folder / "home").string(),
                                 "TMPDIR=" + (folder / "tmp").string(),
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder / "no-bus").string()};
  if (runtime) extra.push_back("XDG_RUNTIME_DIR=" + runtime->string());
  return environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                          "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "DBUS_SESSION_BUS_ADDRESS"},
                         extra);
}

// A folder of the user's alone (mode 0700), as a session's runtime folder is.
fs::path privateFolder(const fs::path& path) {
  fs::create_directories(path);
  ::chmod(path.c_str(), 0700);
  return path;
}

constexpr std::string_view kTold = "orvane: Orvane already runs in this session; it was told about this start.\n";
constexpr std::string_view kNoAnswer =
    "orvane: Orvane already runs in this session but does not answer; this start was not passed on.\n";

// A later start says only whether the running copy heard it: one that holds the lock but takes
// no requests (before it listens, or hung) has a few seconds.
TEST(CommandLine, AStartWhileOrvaneRunsSaysOnlyThat) {
  using orvane::platform::desktop::InstanceRequest;
  using orvane::platform::desktop::SingleInstance;
  for (const bool listening : {true, false}) {
    SCOPED_TRACE(listening ? "listening" : "not listening");
    orvane::testing::TemporaryFolder folder;
    fs::create_directory(folder.path() / "run");
    ::chmod((folder.path() / "run").c_str(), 0700);
    // The running copy, as far as a later start can tell.
    SingleInstance first({folder.path() / "run"});
    ASSERT_TRUE(first.isFirst());
    std::vector<InstanceRequest> heard;
    if (listening) first.listen([&](InstanceRequest request) { heard.push_back(request); });

    // (One start where each takes the whole time.)
    const std::vector<std::vector<std::string>> starts =
        listening ? std::vector<std::vector<std::string>>{{}, {"--toggle"}, {"--open-menu"}}
                  : std::vector<std::vector<std::string>>{{"--toggle"}};
    for (const std::vector<std::string>& arguments : starts) {
      SCOPED_TRACE(arguments.empty() ? "(no arguments)" : arguments[0]);
      // (A later start never reaches the display: this one names none that exists.)
      Started run(ORVANE_PROGRAM, arguments, ownEnvironment(folder.path(), ":999"), folder.path(), folder.path());
      EXPECT_EQ(run.exitStatus(), listening ? 0 : 1);
      EXPECT_EQ(run.err(), listening ? kTold : kNoAnswer);
      EXPECT_EQ(run.out(), "");
    }
    if (listening) {
      EXPECT_TRUE(orvane::testing::spinUntil([&] { return heard.size() == 3; }));
    }
  }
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

// The Qt Quick side's code runs as the loader opens its file, before anything asks what it is:
// it is opened only at its place in the program's own layout, and only when nobody else can have
// put it there or changed it (the file and every folder on the way to it). Each case plants a Qt
// plugin that leaves a mark when opened, and starts the program as a fresh account does: the
// onboarding, its first screen, asks for the Qt Quick side.
TEST(DesktopProgram, TheQtQuickSideIsOpenedOnlyWhereNobodyElseCanHavePutIt) {
  const bool asRoot = ::geteuid() == 0;
  // Where the plugin lies from the program's folder (<build>/Orvane and <build>/lib/orvane, as
  // <prefix>/bin and <prefix>/lib/orvane).
  const fs::path fromProgram =
      fs::path(ORVANE_QUICK_PLUGIN_FILE).lexically_relative(fs::path(ORVANE_PROGRAM).parent_path());
  struct Case {
    const char* name;
    const char* program;    // below the case's folder
    const char* resources;  // the program's own, as the build makes them
    std::function<void(const fs::path& top, const fs::path& plugin)> change;
    bool opened;
    std::string problem;  // part of standard error
  };
  const auto chmodded = [](mode_t mode, int levelsUp) {
    return [mode, levelsUp](const fs::path&, const fs::path& plugin) {
      fs::path path = plugin;
      for (int i = 0; i < levelsUp; ++i) path = path.parent_path();
      ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    };
  };
  // /tmp as every machine has it, holding a copy of the program with its resources.
  const auto sharedTmp = [](const fs::path& top) { ASSERT_EQ(::chmod((top / "tmp").c_str(), 01777), 0); };
  std::vector<Case> cases = {
      {"its place in the program's layout", "prefix/bin/orvane", "prefix/share/orvane", {}, true, ""},
      {"the plugin writable by the group", "prefix/bin/orvane", "prefix/share/orvane", chmodded(0775, 0),
       false, "liborvane_quick.so\" is writable by other users (mode 0775)"},
      {"its folder writable by others", "prefix/bin/orvane", "prefix/share/orvane", chmodded(0777, 1), false,
       "orvane\" is writable by other users (mode 0777)"},
      {"beside a copy in /tmp, in a folder others may write", "tmp/X/orvane", "tmp/X/resources",
       [&](const fs::path& top, const fs::path& plugin) {
         sharedTmp(top);
         chmodded(0777, 1)(top, plugin);
       },
       false, "orvane\" is writable by other users (mode 0777)"},
  };
  // Only root can give files away.
  if (asRoot) {
    cases.push_back({"beside a copy in /tmp, made by another user", "tmp/X/orvane", "tmp/X/resources",
                     [&](const fs::path& top, const fs::path& plugin) {
                       sharedTmp(top);
                       for (fs::path path = plugin; path != top / "tmp"; path = path.parent_path())
                         ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
                     },
                     false, "belongs to another user (uid 65534)"});
  }

  orvane::testing::XvfbServer server("640x480x24", 330);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    orvane::testing::TemporaryFolder folder;
    const fs::path top = folder.path();
    const fs::path program = top / c.program;
    fs::create_directories(program.parent_path());
    std::error_code linked;
    fs::create_hard_link(ORVANE_PROGRAM, program, linked);
    if (linked) fs::copy_file(ORVANE_PROGRAM, program);
    fs::create_directories(top / c.resources);
    fs::copy(ORVANE_TEST_RESOURCES, top / c.resources, fs::copy_options::recursive);
    const fs::path plugin = (program.parent_path() / fromProgram).lexically_normal();
    fs::create_directories(plugin.parent_path());
    fs::copy_file(ORVANE_PLANTED_PLUGIN, plugin);
    for (fs::path path = plugin; path != top; path = path.parent_path()) ::chmod(path.c_str(), 0755);
    if (c.change) c.change(top, plugin);
    const fs::path home = top / "home";
    const fs::path runtime = privateFolder(top / "run");
    fs::create_directories(home);
    const fs::path mark = top / "opened";

    Started run(program, {},
                environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                 "DBUS_SESSION_BUS_ADDRESS", "ORVANE_RESOURCES"},
                                {"DISPLAY=" + server.displayName(), "HOME=" + home.string(),
                                 "XDG_RUNTIME_DIR=" + runtime.string(),
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (top / "no-bus").string(),
                                 "ORVANE_PLANTED_MARK=" + mark.string()}),
                top, top);
    // Whatever was opened, it is no Qt Quick side: the program says it cannot show screens.
    ASSERT_TRUE(
        run.waitFor([&] { return run.err().find("the screens cannot be shown") != std::string::npos; }));
    EXPECT_TRUE(run.running()) << run.err();
    EXPECT_EQ(fs::exists(mark), c.opened) << run.err();
    EXPECT_NE(run.err().find(c.problem), std::string::npos) << run.err();
  }
}

// The X server going first ends the program after the steps that need none, its
// single-instance socket removed among them.
TEST(DesktopProgram, TheXServerGoingTakesTheSingleInstanceSocketWithIt) {
  orvane::testing::TemporaryFolder folder;
  const fs::path runtime = privateFolder(folder.path() / "run");
  std::optional<orvane::testing::XvfbServer> server;
  server.emplace("640x480x24", 320);

  const fs::path socket = runtime / "orvane.socket";
  Started program(ORVANE_PROGRAM, {}, desktopEnvironment(folder.path(), server->displayName(), runtime),
                  folder.path(), folder.path());
  ASSERT_TRUE(program.waitFor([&] { return fs::exists(socket); }));
  ASSERT_TRUE(program.running()) << program.err();

  server.reset();  // the X server goes first
  EXPECT_EQ(program.exitStatus(), 1) << program.err();
  EXPECT_FALSE(fs::exists(socket));
}

// What a process has open, and its resident memory (kB), as anyone may read them.
std::size_t openDescriptors(pid_t pid) {
  std::error_code error;
  std::size_t count = 0;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return count;
}
long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// A connection to the socket, made as soon as its queue has room (but waiting no more than a
// moment); -1 when none was made.
int connectTo(const fs::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const timeval moment{.tv_sec = 0, .tv_usec = 100'000};
  if (s >= 0 && ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &moment, sizeof(moment)) == 0 &&
      ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    return s;
  }
  if (s >= 0) ::close(s);
  return -1;
}

// Another program of the user's flooding the single-instance socket until it goes: four loops
// that connect and close, and one that holds its connections idle (a few hundred at a time).
class Flood {
 public:
  explicit Flood(const fs::path& socket) {
    for (int i = 0; i < 4; ++i) {
      threads_.emplace_back([this, socket] {
        while (!stop_) {
          if (const int s = connectTo(socket); s >= 0) {
            ++made_;
            ::close(s);
          }
        }
      });
    }
    threads_.emplace_back([this, socket] {
      std::deque<int> held;
      while (!stop_) {
        if (const int s = connectTo(socket); s >= 0) {
          ++made_;
          held.push_back(s);
        }
        if (held.size() > 300) {
          ::close(held.front());
          held.pop_front();
        }
      }
      for (const int s : held) ::close(s);
    });
  }
  ~Flood() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
  }
  Flood(const Flood&) = delete;
  Flood& operator=(const Flood&) = delete;

  long made() const { return made_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> made_{0};
  std::vector<std::thread> threads_;
};

// Connections without end hold no more of the running copy than the ones waiting for their line
// (descriptors and memory, read from outside), and a SIGTERM amid them ends it within a bound
// that only catches a hang.
TEST(SingleCopy, AConnectionFloodNeitherGrowsTheProgramNorHoldsUpItsEnd) {
  using orvane::platform::desktop::SingleInstance;
  orvane::testing::TemporaryFolder folder;
  const fs::path runtime = privateFolder(folder.path() / "run");
  orvane::testing::XvfbServer server("640x480x24", 320);
  Started program(ORVANE_PROGRAM, {}, desktopEnvironment(folder.path(), server.displayName(), runtime), folder.path(),
                  folder.path());
  const fs::path socket = runtime / "orvane.socket";
  ASSERT_TRUE(program.waitFor([&] { return fs::exists(socket); }));
  ASSERT_TRUE(program.running()) << program.err();
  // Once launched and settled (its memory the same for a second, or ten seconds on): the
  // launch's own descriptors and memory come before the flood.
  ASSERT_TRUE(program.waitFor([&] { return program.err().find("Creating Menu Bar Item") != std::string::npos; }));
  long memory = residentKilobytes(program.pid());
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(1s);
    const long now = residentKilobytes(program.pid());
    if (now == memory) break;
    memory = now;
  }
  const std::size_t descriptors = openDescriptors(program.pid());

  std::optional<Flood> flood(std::in_place, socket);
  std::size_t mostDescriptors = 0;
  long mostMemory = 0;
  // Six seconds of it: a timer or an object kept for each connection would add up by then.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(program.waitFor([&] {
    mostDescriptors = std::max(mostDescriptors, openDescriptors(program.pid()));
    mostMemory = std::max(mostMemory, residentKilobytes(program.pid()));
    return std::chrono::steady_clock::now() - started >= 6s;
  }));
  EXPECT_GT(flood->made(), 0);
  ASSERT_TRUE(program.running()) << program.err();
  // (The waiting connections, one being read, a few of the program's own coming and going.)
  EXPECT_LE(mostDescriptors, descriptors + SingleInstance::kMaxWaitingConnections + 16);
  EXPECT_LE(mostMemory, memory + 64 * 1024) << "kB";

  const auto signalled = std::chrono::steady_clock::now();
  ::kill(program.pid(), SIGTERM);
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() - signalled < 20s) {
    ended = !program.running();
    std::this_thread::sleep_for(10ms);
  }
  // The flood goes on until the program has ended.
  flood.reset();
  EXPECT_TRUE(ended) << "SIGTERM amid the flood ended the program within 20 s";
  if (ended) {
    EXPECT_EQ(program.exitStatus(), 0) << program.err();
  }
}

// A later `--toggle` start in a folder of its own under `folder`, with no display (a second copy
// would end at once rather than run), aimed at the running copy's runtime folder.
std::unique_ptr<Started> laterToggle(const fs::path& folder, const fs::path& runtime, const std::string& name) {
  const fs::path own = folder / name;
  fs::create_directories(own);
  return std::make_unique<Started>(ORVANE_PROGRAM, std::vector<std::string>{"--toggle"},
                                   desktopEnvironment(folder, ":999", runtime), folder, own);
}

// A later start is passed on to the running copy, which then ends as asked at SIGTERM.
void expectToldThenEnded(Started& program, const fs::path& folder, const fs::path& runtime, const std::string& name) {
  const auto later = laterToggle(folder, runtime, name);
  EXPECT_EQ(later->exitStatus(), 0);
  EXPECT_EQ(later->err(), kTold);
  ::kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.exitStatus(), 0) << program.err();
}

// A running copy that is stopped takes no connection: the later starts that find its queue full
// say so within a few seconds, with status 1, and the rest were queued for it. Once it goes on,
// it answers again.
TEST(SingleCopy, LaterStartsDoNotHangOnAStoppedCopy) {
  orvane::testing::TemporaryFolder folder;
  const fs::path runtime = privateFolder(folder.path() / "run");
  orvane::testing::XvfbServer server("640x480x24", 320);
  Started program(ORVANE_PROGRAM, {}, desktopEnvironment(folder.path(), server.displayName(), runtime), folder.path(),
                  folder.path());
  ASSERT_TRUE(program.waitFor([&] { return fs::exists(runtime / "orvane.socket"); }));
  ASSERT_TRUE(program.running()) << program.err();
  ASSERT_EQ(::kill(program.pid(), SIGSTOP), 0);

  std::vector<std::unique_ptr<Started>> later;
  for (int i = 0; i < 12; ++i) {
    later.push_back(laterToggle(folder.path(), runtime, "later-" + std::to_string(i)));
  }
  int unanswered = 0;
  for (auto& start : later) {
    const int status = start->exitStatus();  // -1 when it hung
    EXPECT_EQ(start->err(), status == 0 ? kTold : kNoAnswer) << "status " << status;
    EXPECT_TRUE(status == 0 || status == 1) << status;
    if (status == 1) ++unanswered;
  }
  EXPECT_GE(unanswered, 1) << "its queue holds fewer than 12";

  ASSERT_EQ(::kill(program.pid(), SIGCONT), 0);
  expectToldThenEnded(program, folder.path(), runtime, "again");
}

// A session folder that $XDG_RUNTIME_DIR names but that is missing (or no such variable): the
// first start keeps its lock in the temporary directory, makes no runtime folder of its own (Qt
// would make one), and a later start finds it there after the session's folder appeared.
TEST(SingleCopy, ASessionFolderMadeAfterTheFirstStartDoesNotSplitTheCopies) {
  struct Case {
    const char* name;
    bool firstHasTheVariable;
  };
  for (const Case& c : {Case{"a missing session folder", true}, Case{"no session folder", false}}) {
    SCOPED_TRACE(c.name);
    orvane::testing::TemporaryFolder folder;
    const fs::path runtime = folder.path() / "run";
    orvane::testing::XvfbServer server("640x480x24", 320);
    Started program(ORVANE_PROGRAM, {},
                    desktopEnvironment(folder.path(), server.displayName(),
                                       c.firstHasTheVariable ? std::optional(runtime) : std::nullopt),
                    folder.path(), folder.path());
    const fs::path shared = folder.path() / "tmp" / ("orvane-" + std::to_string(::geteuid()));
    ASSERT_TRUE(program.waitFor([&] { return fs::exists(shared / "orvane.socket"); }));
    ASSERT_TRUE(program.waitFor([&] { return program.err().find("Creating Menu Bar Item") != std::string::npos; }));
    ASSERT_TRUE(program.running()) << program.err();
    EXPECT_FALSE(fs::exists(runtime)) << "made by the running copy";
    std::vector<std::string> temporary;
    for (const auto& entry : fs::directory_iterator(folder.path() / "tmp")) {
      temporary.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(temporary, std::vector<std::string>{shared.filename().string()});

    // The session's folder appears (the user logs in again, another program makes it).
    privateFolder(runtime);
    expectToldThenEnded(program, folder.path(), runtime, "later");
  }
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

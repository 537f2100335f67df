#include "Platform/Desktop/Linux/SingleInstance.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../DesktopTestSupport.h"
#include "Orvane/App/LaterStarts.h"
#include "Orvane/App/OrvaneApplication.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Platform/Desktop/Linux/SingleInstanceMessage.h"
#include "Platform/Sim/SimMac.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace message = orvane::platform::desktop::instance_message;
using orvane::platform::desktop::InstanceRequest;
using orvane::platform::desktop::SingleInstance;
using orvane::testing::ScopedVariable;
using orvane::testing::spinUntil;
using orvane::testing::TemporaryFolder;

namespace {

// Connects to the first start's socket as anyone on the machine could, and sends raw bytes.
void sendRaw(const fs::path& socketPath, const std::string& bytes) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
  ASSERT_EQ(::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  ::close(s);
}

TEST(SingleInstance, ASecondStartTellsTheFirstItsRequestAndStandsBackUntilTheFirstEnds) {
  TemporaryFolder folder;
  auto first = std::make_unique<SingleInstance>(std::vector{folder.path()});
  ASSERT_TRUE(first->isFirst());
  std::vector<InstanceRequest> heard;
  first->listen([&](InstanceRequest request) { heard.push_back(request); });
  struct stat socketFacts {};
  ASSERT_EQ(::lstat(first->listeningSocket().c_str(), &socketFacts), 0);
  EXPECT_TRUE(S_ISSOCK(socketFacts.st_mode));
  EXPECT_EQ(socketFacts.st_mode & 0777, 0600u) << "whatever the umask";

  for (const InstanceRequest request : {InstanceRequest::start, InstanceRequest::toggle, InstanceRequest::openMenu}) {
    SingleInstance later({folder.path()}, request);
    EXPECT_FALSE(later.isFirst());
    EXPECT_TRUE(later.told());
  }
  ASSERT_TRUE(spinUntil([&] { return heard.size() == 3; }));
  // Three connections: heard in whichever order the loop takes them.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<InstanceRequest>{InstanceRequest::start, InstanceRequest::toggle,
                                                  InstanceRequest::openMenu}));

  first.reset();
  SingleInstance third({folder.path()});
  EXPECT_TRUE(third.isFirst());
}

TEST(SingleInstanceMessage, OneBoundedLineOfAKnownWord) {
  using Status = message::Reading::Status;
  struct Case {
    std::string bytes;
    Status status;
    InstanceRequest request = InstanceRequest::start;
  };
  const std::vector<Case> cases = {
      {"start\n", Status::request, InstanceRequest::start},
      {"toggle\n", Status::request, InstanceRequest::toggle},
      {"open-menu\n", Status::request, InstanceRequest::openMenu},
      {"toggle\nopen-menu\n", Status::request, InstanceRequest::toggle},  // one line is read
      {"", Status::incomplete},
      {"togg", Status::incomplete},
      {"toggle", Status::incomplete},
      {std::string(message::kMaxLine - 1, 'x'), Status::incomplete},
      {std::string(message::kMaxLine, 'x'), Status::refused},
      {std::string(message::kMaxLine, ' ') + "toggle\n", Status::refused},
      {"Toggle\n", Status::refused},
      {"toggle \n", Status::refused},
      {"toggle\r\n", Status::refused},
      {" toggle\n", Status::refused},
      {"\n", Status::refused},
      {std::string("toggle\0\n", 8), Status::refused},
      {"another start\n", Status::refused},
      {"--toggle\n", Status::refused},
  };
  for (const auto& c : cases) {
    const auto reading = message::read(c.bytes);
    EXPECT_EQ(reading.status, c.status) << c.bytes;
    if (c.status == Status::request) {
      EXPECT_EQ(reading.request, c.request) << c.bytes;
    }
  }
  for (const InstanceRequest request : {InstanceRequest::start, InstanceRequest::toggle, InstanceRequest::openMenu}) {
    EXPECT_EQ(message::read(message::line(request)), (message::Reading{Status::request, request}));
  }
  EXPECT_EQ(message::fromArgument("--toggle"), InstanceRequest::toggle);
  EXPECT_EQ(message::fromArgument("--open-menu"), InstanceRequest::openMenu);
  for (const char* other : {"toggle", "--toggle=1", "--simulated-displays", "--autostart", ""}) {
    EXPECT_EQ(message::fromArgument(other), std::nullopt) << other;
  }
}

// What reaches the socket from outside is heard only as one line of a known word.
TEST(SingleInstance, OnlyAKnownLineIsHeard) {
  TemporaryFolder folder;
  SingleInstance first({folder.path()});
  ASSERT_TRUE(first.isFirst());
  std::vector<InstanceRequest> heard;
  first.listen([&](InstanceRequest request) { heard.push_back(request); });
  const fs::path socket = folder.path() / "orvane.socket";
  for (const std::string& bytes : {std::string("reboot\n"), std::string(4096, 'a'), std::string("toggle"),
                                   std::string("toggle\r\n"), std::string("--toggle\n")}) {
    sendRaw(socket, bytes);
  }
  sendRaw(socket, "open-menu\n");
  ASSERT_TRUE(spinUntil([&] { return !heard.empty(); }));
  orvane::testing::spinFor(200ms);  // room for a line that should not be heard
  EXPECT_EQ(heard, std::vector<InstanceRequest>{InstanceRequest::openMenu});
}

// The descriptors this process has open.
std::size_t openDescriptors() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Connections that send nothing hold a descriptor each until their line is late: beyond a few
// dozen waiting, the rest are closed at once (counted as the process's open descriptors, beside
// the idle connections' own ends), and a later start's request is still heard.
TEST(SingleInstance, IdleConnectionsBeyondTheCapAreClosedAtOnce) {
  TemporaryFolder folder;
  SingleInstance first({folder.path()});
  ASSERT_TRUE(first.isFirst());
  std::vector<InstanceRequest> heard;
  first.listen([&](InstanceRequest request) { heard.push_back(request); });
  const fs::path socketPath = folder.path() / "orvane.socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);

  constexpr std::size_t kCap = SingleInstance::kMaxWaitingConnections;
  constexpr std::size_t kIdle = kCap + 40;
  std::vector<int> idle;
  const std::size_t before = openDescriptors();
  std::size_t mostHeld = 0;
  // The connections the first start holds: what this process has open beyond what it had and
  // the idle connections' own ends.
  const auto noteHeld = [&] {
    const std::size_t open = openDescriptors();
    mostHeld = std::max(mostHeld, open > before + idle.size() ? open - before - idle.size() : 0);
  };
  // One more connection each time the loop has turned (the first start's queue of connections
  // not yet accepted is short).
  ASSERT_TRUE(spinUntil([&] {
    noteHeld();
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s >= 0 && ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
      idle.push_back(s);
    } else if (s >= 0) {
      ::close(s);
    }
    return idle.size() == kIdle;
  }));
  // The first start closed a connection when reading it finds its end.
  const auto closedByFirst = [&] {
    return std::count_if(idle.begin(), idle.end(), [](int s) {
      char byte = 0;
      return ::recv(s, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    });
  };
  ASSERT_TRUE(spinUntil([&] {
    noteHeld();
    return closedByFirst() >= static_cast<std::ptrdiff_t>(kIdle - kCap);
  }));
  // (A descriptor or two of the test framework's own may come and go.)
  EXPECT_LE(mostHeld, kCap + 2);

  sendRaw(socketPath, "toggle\n");
  EXPECT_TRUE(spinUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<InstanceRequest>{InstanceRequest::toggle});
  for (const int s : idle) ::close(s);
}

TEST(SingleInstance, ThePeersUserIsChecked) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(SingleInstance::peerRunsAs(pair[0], ::geteuid()));
  EXPECT_FALSE(SingleInstance::peerRunsAs(pair[0], ::geteuid() + 1));
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_FALSE(SingleInstance::peerRunsAs(-1, ::geteuid()));
}

// The session's folder only when it is the user's own private folder (after su without "-" it
// is another user's); else the temporary directory's orvane-<uid> when it is one, else a fixed
// folder under the state home. After the first, the others of them that are such folders
// already, in the same order; none is made then.
TEST(SingleInstance, TheLockFoldersAreTheUsersOwn) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void(const fs::path& shared, const fs::path& state)> prepare;
    std::optional<std::string> runtime;  // $XDG_RUNTIME_DIR
    Names expected;                      // of "runtime", "shared" and "state", in order
    // The session's folder, made private unless this makes it otherwise.
    std::function<void(const fs::path& runtime)> prepareRuntime = {};
  };
  const auto runtimeWithMode = [](mode_t mode) {
    return [mode](const fs::path& runtime) { ::chmod(runtime.c_str(), mode); };
  };
  const auto folderWithMode = [](mode_t mode) {
    return [mode](const fs::path& shared, const fs::path&) {
      fs::create_directory(shared);
      ::chmod(shared.c_str(), mode);
    };
  };
  const auto bothPrivate = [](const fs::path& shared, const fs::path& state) {
    for (const fs::path& folder : {shared, state / "orvane"}) {
      fs::create_directories(folder);
      ::chmod(folder.c_str(), 0700);
    }
  };
  const auto nothing = [](const fs::path&, const fs::path&) {};
  const std::vector<Case> cases = {
      {"missing: made", nothing, std::nullopt, {"shared"}},
      {"ours and private", folderWithMode(0700), std::nullopt, {"shared"}},
      {"ours but open to others", folderWithMode(0755), std::nullopt, {"state"}},
      {"ours but writable by all", folderWithMode(0777), std::nullopt, {"state"}},
      {"a link to a private folder of ours",
       [](const fs::path& shared, const fs::path&) {
         fs::create_directory(shared.parent_path() / "elsewhere");
         ::chmod((shared.parent_path() / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(shared.parent_path() / "elsewhere", shared);
       },
       std::nullopt, {"state"}},
      {"a file", [](const fs::path& shared, const fs::path&) { std::ofstream(shared) << "x"; }, std::nullopt,
       {"state"}},
      {"someone else's",
       [](const fs::path& shared, const fs::path&) {
         fs::create_directory(shared);
         ::chmod(shared.c_str(), 0700);
         // Only root can give a folder away; elsewhere the row tests what the others do.
         if (::geteuid() == 0) {
           EXPECT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
         }
       },
       std::nullopt, ::geteuid() == 0 ? Names{"state"} : Names{"shared"}},
      {"neither will do",
       [](const fs::path& shared, const fs::path& state) {
         std::ofstream(shared) << "x";
         fs::create_directories(state);
         fs::create_directory_symlink("/tmp", state / "orvane");
       },
       std::nullopt, {}},
      {"both private: the temporary one first", bothPrivate, std::nullopt, {"shared", "state"}},
      {"the session's folder", folderWithMode(0777), std::string("RUNTIME"), {"runtime"}},
      {"the session's folder: nothing else made", nothing, std::string("RUNTIME"), {"runtime"}},
      {"the session's folder, then an earlier start's folders", bothPrivate, std::string("RUNTIME"),
       {"runtime", "shared", "state"}},
      {"a relative session folder is none", nothing, std::string("run/user"), {"shared"}},
      {"a session folder open to others", nothing, std::string("RUNTIME"), {"shared"}, runtimeWithMode(0755)},
      {"a session folder writable by all", nothing, std::string("RUNTIME"), {"shared"}, runtimeWithMode(0777)},
      {"a link to a private session folder", nothing, std::string("RUNTIME"), {"shared"},
       [](const fs::path& runtime) {
         fs::rename(runtime, runtime.parent_path() / "elsewhere-run");
         fs::create_directory_symlink(runtime.parent_path() / "elsewhere-run", runtime);
       }},
      {"a missing session folder is not made", nothing, std::string("RUNTIME"), {"shared"},
       [](const fs::path& runtime) { fs::remove(runtime); }},
      {"another user's session folder", nothing, std::string("RUNTIME"),
       ::geteuid() == 0 ? Names{"shared"} : Names{"runtime"},
       [](const fs::path& runtime) {
         // Only root can give a folder away; elsewhere the row tests what the others do.
         if (::geteuid() == 0) {
           EXPECT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder root;
    const fs::path temporary = root.path() / "tmp";
    const fs::path state = root.path() / "home" / ".local" / "state";
    const fs::path runtime = root.path() / "run";
    fs::create_directories(temporary);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    if (c.prepareRuntime) c.prepareRuntime(runtime);
    const fs::path shared = temporary / ("orvane-" + std::to_string(::geteuid()));
    c.prepare(shared, state);
    const std::map<std::string, fs::path> named{{"shared", shared}, {"state", state / "orvane"}, {"runtime", runtime}};
    std::map<std::string, bool> existed;
    for (const auto& [name, path] : named) existed[name] = fs::exists(fs::symlink_status(path));
    std::map<std::string, std::string> env{{"HOME", (root.path() / "home").string()}};
    if (c.runtime) env["XDG_RUNTIME_DIR"] = *c.runtime == "RUNTIME" ? runtime.string() : *c.runtime;
    const auto found = SingleInstance::candidateFolders(
        [&env](std::string_view name) -> std::optional<std::string> {
          if (auto it = env.find(std::string(name)); it != env.end()) return it->second;
          return std::nullopt;
        },
        temporary);
    std::vector<fs::path> expected;
    for (const std::string& name : c.expected) expected.push_back(named.at(name));
    EXPECT_EQ(found, expected);
    for (const auto& [name, path] : named) {
      // Only the first folder is ever made, and never the session's.
      if (!expected.empty() && path == expected.front() && name != "runtime") continue;
      EXPECT_EQ(fs::exists(fs::symlink_status(path)), existed[name]) << name << " is not made";
    }
    for (const fs::path& folder : found) {
      if (folder == runtime) continue;
      struct stat facts {};
      ASSERT_EQ(::lstat(folder.c_str(), &facts), 0);
      EXPECT_TRUE(S_ISDIR(facts.st_mode));
      EXPECT_EQ(facts.st_mode & 0777, 0700u);
      EXPECT_EQ(facts.st_uid, ::geteuid());
    }
  }
}

// However the folders change between two starts (a session's folder made or mended since the
// first, by this program or anyone), the later start finds the first's lock and tells it; the
// later start lets go of every lock it took on the way.
TEST(SingleInstance, AFolderMadeBetweenStartsDoesNotSplitThem) {
  struct Case {
    const char* name;
    // $XDG_RUNTIME_DIR for each start ("RUNTIME" names the test's), and what happens to the
    // session's folder (made private to begin with) before the first start and between them.
    std::optional<std::string> firstRuntime;
    std::optional<std::string> laterRuntime;
    std::function<void(const fs::path& runtime)> before;
    std::function<void(const fs::path& runtime)> between;
  };
  const auto removed = [](const fs::path& runtime) { fs::remove(runtime); };
  const auto madePrivate = [](const fs::path& runtime) {
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
  };
  const auto nothing = [](const fs::path&) {};
  const std::vector<Case> cases = {
      {"the session's folder throughout", "RUNTIME", "RUNTIME", nothing, nothing},
      {"a missing session folder made", "RUNTIME", "RUNTIME", removed, madePrivate},
      {"a session folder open to others made private", "RUNTIME", "RUNTIME",
       [](const fs::path& runtime) { ::chmod(runtime.c_str(), 0755); }, madePrivate},
      {"a session folder only for the later start", std::nullopt, "RUNTIME", nothing, nothing},
      {"the state folder first, then a session folder", "RUNTIME", "RUNTIME",
       [](const fs::path& runtime) {
         fs::remove(runtime);
         // Someone else's folder in the temporary directory's place.
         fs::create_directories(runtime.parent_path() / "tmp" / ("orvane-" + std::to_string(::geteuid())));
         ::chmod((runtime.parent_path() / "tmp" / ("orvane-" + std::to_string(::geteuid()))).c_str(), 0777);
       },
       madePrivate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder root;
    const fs::path temporary = root.path() / "tmp";
    const fs::path runtime = root.path() / "run";
    fs::create_directories(temporary);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    c.before(runtime);
    const auto folders = [&](const std::optional<std::string>& runtimeVariable) {
      std::map<std::string, std::string> env{{"HOME", (root.path() / "home").string()}};
      if (runtimeVariable) env["XDG_RUNTIME_DIR"] = runtime.string();
      return SingleInstance::candidateFolders(
          [&env](std::string_view name) -> std::optional<std::string> {
            if (auto it = env.find(std::string(name)); it != env.end()) return it->second;
            return std::nullopt;
          },
          temporary);
    };

    auto first = std::make_unique<SingleInstance>(folders(c.firstRuntime));
    ASSERT_TRUE(first->isFirst());
    std::vector<InstanceRequest> heard;
    first->listen([&](InstanceRequest request) { heard.push_back(request); });
    c.between(runtime);
    {
      SingleInstance later(folders(c.laterRuntime), InstanceRequest::toggle);
      EXPECT_FALSE(later.isFirst());
      EXPECT_TRUE(later.told());
    }
    EXPECT_TRUE(spinUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<InstanceRequest>{InstanceRequest::toggle});
    // Both let go: the next start runs.
    first.reset();
    EXPECT_TRUE(SingleInstance(folders(c.laterRuntime)).isFirst());
  }
}

// A copy that holds the lock but does not listen (still starting, or ending): a later start
// that tries to tell it takes its place once it has gone.
TEST(SingleInstance, ALaterStartTakesThePlaceOfACopyThatEnds) {
  TemporaryFolder folder;
  auto holder = std::make_unique<SingleInstance>(std::vector{folder.path()});
  ASSERT_TRUE(holder->isFirst());
  std::atomic<bool> trying = false;
  std::optional<bool> first;
  std::thread later([&] {
    trying = true;
    first = SingleInstance({folder.path()}, InstanceRequest::toggle).isFirst();
  });
  while (!trying) std::this_thread::yield();
  std::this_thread::sleep_for(200ms);  // (a later start that had not tried yet would be first as well)
  holder.reset();
  later.join();
  EXPECT_EQ(first, true);
}

TEST(SingleInstance, ALinkInPlaceOfTheLockIsNotFollowed) {
  TemporaryFolder folder;
  const fs::path target = folder.path() / "target";
  fs::create_symlink(target, folder.path() / "orvane.lock");
  SingleInstance instance({folder.path()});
  EXPECT_TRUE(instance.isFirst());  // no lock to be had: it runs rather than not at all
  EXPECT_FALSE(fs::exists(target));
}

// The application entry's actions, started by GLib's launcher as a desktop starts them: each
// later start reaches the running copy, which does what the Dock menu's item does.
TEST(SingleInstance, TheEntrysActionsReachTheRunningCopysDockMenuActions) {
  TemporaryFolder folder;
  const fs::path runtime = folder.path() / "run";
  fs::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);

  orvane::sim::SimMac mac;
  orvane::ScopedTechnicalLogEnvironment log{{&mac.files(), &mac.loop()}};
  orvane::OrvaneApplication application(mac.platform(), {}, {});
  application.launch();
  mac.advance(2s);
  SingleInstance first({runtime});
  ASSERT_TRUE(first.isFirst());
  first.listen([&](InstanceRequest request) { orvane::answerLaterStart(application.delegate(), request); });

  // The later starts look for the lock where this one holds it, and read no settings of this
  // machine's user.
  const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.string());
  const ScopedVariable configFolder("XDG_CONFIG_HOME", (folder.path() / "config").string());
  // GLib tells the session bus of each launch: no bus here, and none to be started for it.
  const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder.path() / "no-bus").string());

  GDesktopAppInfo* entry = g_desktop_app_info_new_from_filename(ORVANE_DESKTOP_ENTRY);
  ASSERT_NE(entry, nullptr) << ORVANE_DESKTOP_ENTRY;
  const gchar* const* actions = g_desktop_app_info_list_actions(entry);
  std::vector<std::string> names;
  for (; actions && *actions; ++actions) {
    gchar* title = g_desktop_app_info_get_action_name(entry, *actions);
    names.push_back(std::string(*actions) + ": " + title);
    g_free(title);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"toggle-orvane: Toggle Orvane", "open-preferences: Open Orvane Preferences"}));

  const bool wanted = application.engine()->wantsOrvaneEnabled();
  g_desktop_app_info_launch_action(entry, "toggle-orvane", nullptr);
  EXPECT_TRUE(spinUntil([&] { return application.engine()->wantsOrvaneEnabled() != wanted; }, 30s));

  const auto item = mac.statusBar().item();
  ASSERT_TRUE(item);
  const std::size_t menus = item->openedMenus().size();
  g_desktop_app_info_launch_action(entry, "open-preferences", nullptr);
  EXPECT_TRUE(spinUntil([&] { return item->openedMenus().size() == menus + 1; }, 30s));
  g_object_unref(entry);
}

// The request the running copy's own start carried, once it has launched.
TEST(SingleInstance, TheFirstStartOpensTheMenuAndLeavesTheToggleToTheLaunch) {
  orvane::sim::SimMac mac;
  orvane::ScopedTechnicalLogEnvironment log{{&mac.files(), &mac.loop()}};
  orvane::OrvaneApplication application(mac.platform(), {}, {});
  application.launch();
  mac.advance(2s);
  const bool wanted = application.engine()->wantsOrvaneEnabled();
  const auto item = mac.statusBar().item();
  ASSERT_TRUE(item);
  const std::size_t menus = item->openedMenus().size();
  orvane::answerOwnStart(application.delegate(), InstanceRequest::toggle);
  orvane::answerOwnStart(application.delegate(), InstanceRequest::start);
  EXPECT_EQ(application.engine()->wantsOrvaneEnabled(), wanted);
  EXPECT_EQ(item->openedMenus().size(), menus);
  orvane::answerOwnStart(application.delegate(), InstanceRequest::openMenu);
  EXPECT_EQ(item->openedMenus().size(), menus + 1);
}

}  // namespace

/*
 * Checks XdgAutostartLoginItems, which writes, reads and removes a desktop entry named after an
 * identifier in an autostart folder so that a given executable starts at login. The round trip
 * goes registerMainApp(), mainAppStatus(), unregisterMainApp(), and the written text is read back
 * through the static parseDesktopEntry(). Static helpers for quoting the Exec argument and
 * choosing the default folder from XDG variables are tested on their own. The last checks hand the
 * written entry to GLib's desktop-entry parser and launcher and see which arguments the program
 * really receives.
 */
#include <gtest/gtest.h>

#include <gio/gdesktopappinfo.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "Platform/Host/XdgAutostartLoginItems.h"
#include "Platform/TextFiles.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;
using orvane::platform::LoginItemStatus;
using orvane::platform::host::XdgAutostartLoginItems;
using orvane::testing::TemporaryFolder;

namespace {

// The entry's file name is this identifier followed by ".desktop".
constexpr const char* kIdentifier = "com.quillmoss.orvane";

// Lists bare file names, so a test can show that no temporary or partial file was left beside the
// entry.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(XdgAutostartLoginItems, RoundTripForThisProgram) {
  TemporaryFolder temporary;
  const auto executable = XdgAutostartLoginItems::currentExecutable();
  ASSERT_TRUE(executable);
  // config/autostart does not exist yet, so registering must create it.
  const fs::path folder = temporary.path() / "config" / "autostart";
  XdgAutostartLoginItems items(folder, *executable, kIdentifier);
  EXPECT_TRUE(items.isMainAppServiceAvailable());
  EXPECT_EQ(items.mainAppStatus(), LoginItemStatus::notRegistered);

  ASSERT_TRUE(items.registerMainApp());
  EXPECT_EQ(items.entryPath(), folder / "com.quillmoss.orvane.desktop");
  EXPECT_EQ(items.mainAppStatus(), LoginItemStatus::enabled);
  // Only the entry itself remains, so the file was written elsewhere first and moved into place,
  // or written directly.
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"com.quillmoss.orvane.desktop"}) << "no temporary file left";

  const auto text = orvane::platform::readSmallFile(items.entryPath());
  ASSERT_TRUE(text);
  const auto keys = XdgAutostartLoginItems::parseDesktopEntry(*text);
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->at("Type"), "Application");
  EXPECT_EQ(keys->at("X-GNOME-Autostart-enabled"), "true");
  // The path is quoted as execArgument does it, and --autostart is the only argument.
  EXPECT_EQ(keys->at("Exec"), "\"" + executable->string() + "\" --autostart");

  // Registering again rewrites the same entry.
  ASSERT_TRUE(items.registerMainApp());
  // A second registration gives byte-for-byte the same text.
  EXPECT_EQ(orvane::platform::readSmallFile(items.entryPath()), text);

  EXPECT_TRUE(items.unregisterMainApp());
  EXPECT_FALSE(fs::exists(items.entryPath()));
  EXPECT_EQ(items.mainAppStatus(), LoginItemStatus::notRegistered);
  // A second unregister, with no file left, still succeeds.
  EXPECT_TRUE(items.unregisterMainApp()) << "a missing entry is success";
}

TEST(XdgAutostartLoginItems, StatusOfEntriesFoundOnDisk) {
  // Each case writes text as the entry file and expects a status read from it.
  struct Case {
    const char* name;
    std::string text;
    LoginItemStatus status;
  };
  const std::string entry = "[Desktop Entry]\nType=Application\nExec=/usr/bin/orvane\n";
  const std::vector<Case> cases = {
      {"ours", entry + "X-GNOME-Autostart-enabled=true\n", LoginItemStatus::enabled},
      {"comments, blanks, spaces and locales",
       "# made by hand\n\n[Desktop Entry]\r\nName[de] = Orvane\nType = Application\n[Other]\nHidden=true\n",
       LoginItemStatus::enabled},
      {"hidden", entry + "Hidden=true\n", LoginItemStatus::notRegistered},
      {"disabled in the session settings", entry + "X-GNOME-Autostart-enabled=false\n",
       LoginItemStatus::notRegistered},
      {"a line that is not Key=Value", entry + "garbage\n", LoginItemStatus::notRegistered},
      {"a key before any group", "Type=Application\n" + entry, LoginItemStatus::notRegistered},
      {"another first group", "[Something]\nA=b\n" + entry, LoginItemStatus::notRegistered},
      {"a bad key", entry + "Bad Key=1\n", LoginItemStatus::notRegistered},
      {"empty", "", LoginItemStatus::notRegistered},
      {"an older version's", "[Desktop Entry]\nType=Application\nExec=env ORVANE_AUTOSTART=1 \"/usr/bin/orvane\"\n",
       LoginItemStatus::enabled},
      {"not UTF-8, which desktops refuse", "[Desktop Entry]\nType=Application\nExec=\"/opt/\xff/orvane\"\n",
       LoginItemStatus::notRegistered},
  };
  TemporaryFolder temporary;
  XdgAutostartLoginItems items(temporary.path(), "/usr/bin/orvane", kIdentifier);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written in binary and truncated so each case's bytes, \r included, are exactly what gets
    // read.
    std::ofstream(items.entryPath(), std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(items.mainAppStatus(), c.status);
  }
  // Registering over a hidden entry enables it again.
  ASSERT_TRUE(items.registerMainApp());
  EXPECT_EQ(items.mainAppStatus(), LoginItemStatus::enabled);
}

TEST(XdgAutostartLoginItems, ExecArgumentsAreQuotedAndEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/usr/bin/orvane", R"("/usr/bin/orvane")"},
      {"/home/ann/My Apps/orvane", R"("/home/ann/My Apps/orvane")"},
      {"/opt/a\"b`c$d", R"("/opt/a\\"b\\`c\\$d")"},
      {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
      {"/opt/100%/orvane", R"("/opt/100%%/orvane")"},
      {"/opt/tab\there", R"("/opt/tab\there")"},
  };
  for (const auto& [argument, expected] : cases) {
    EXPECT_EQ(XdgAutostartLoginItems::execArgument(argument), expected) << argument;
  }
}

TEST(XdgAutostartLoginItems, RefusedRegistrationsLeaveNothingBehind) {
  TemporaryFolder temporary;
  // A relative executable is refused before anything is written, not even the folder.
  XdgAutostartLoginItems relative(temporary.path(), "bin/orvane", kIdentifier);
  EXPECT_FALSE(relative.registerMainApp());
  EXPECT_TRUE(filesIn(temporary.path()).empty());
  // Paths a desktop would not start: not UTF-8; a "%", which GLib looks for still escaped.
  for (const char* path : {"/opt/Programme/Gr\xfc\xdf" "e/orvane", "/opt/100%/orvane"}) {
    XdgAutostartLoginItems refused(temporary.path(), path, kIdentifier);
    EXPECT_FALSE(refused.registerMainApp()) << path;
    EXPECT_TRUE(filesIn(temporary.path()).empty());
    // A refused registration leaves the status as it was before.
    EXPECT_EQ(refused.mainAppStatus(), LoginItemStatus::notRegistered);
  }

  // A file where the folder should be.
  std::ofstream(temporary.path() / "autostart") << "x";
  // A regular file named autostart blocks making the folder, so registering fails.
  XdgAutostartLoginItems blocked(temporary.path() / "autostart", "/usr/bin/orvane", kIdentifier);
  EXPECT_FALSE(blocked.registerMainApp());
  EXPECT_EQ(blocked.mainAppStatus(), LoginItemStatus::notRegistered);
}

// The entry as the desktop reads and runs it: GLib's own desktop-entry parser takes it, and its
// launcher starts the program, whatever the program's path holds, with the login argument.
TEST(XdgAutostartLoginItems, GLibStartsTheProgramTheEntryNames) {
  // Paths with characters a shell or the Exec parser treats specially, each under its own
  // temporary folder.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"plain", "orvane"},
      {"a space", "My Apps/orvane"},
      {"an equals sign, which env took for an assignment", "x=1/or=vane"},
      {"quotes, a backtick, a dollar, a backslash", "q\"'`$\\/orvane"},
      {"a tab and a newline", "tab\there/new\nline"},
  };
  for (const auto& [name, relative] : cases) {
    SCOPED_TRACE(name);
    TemporaryFolder temporary;
    const fs::path program = temporary.path() / "programs" / relative;
    fs::create_directories(program.parent_path());
    // The program tells what it was started with, in a file beside it.
    std::ofstream(program) << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$0\" \"$@\" >\"$d/args.new\"\n"
                              "mv \"$d/args.new\" \"$d/args\"\n";
    // Read, write and execute for the owner only, enough for the launcher to run the script.
    fs::permissions(program, fs::perms::owner_all);
    XdgAutostartLoginItems items(temporary.path() / "autostart", program, kIdentifier);
    ASSERT_TRUE(items.registerMainApp());

    GError* error = nullptr;
    // Null here means GLib could not parse the entry; the entry's text is printed to show why.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(items.entryPath().c_str());
    ASSERT_NE(info, nullptr) << orvane::platform::readSmallFile(items.entryPath()).value_or("");
    // The launch starts the program and returns without waiting for it, hence the polling for args
    // below.
    const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    EXPECT_TRUE(launched) << (error ? error->message : "");
    if (error) g_error_free(error);
    g_object_unref(info);
    // No args file can come from a failed launch, so the wait is skipped.
    if (!launched) continue;

    const fs::path args = program.parent_path() / "args";
    // The bound only keeps a launch that never writes from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(args) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The script prints one line per argument, so $0 must be the full path and --autostart the
    // only argument; a path holding a newline still compares equal as a whole string.
    EXPECT_EQ(orvane::platform::readSmallFile(args), program.string() + "\n--autostart\n");
  }
}

TEST(XdgAutostartLoginItems, DefaultFolder) {
  using Env = std::map<std::string, std::string>;
  const auto folder = [](Env env) {
    // The environment is looked up through the passed function, so each case supplies its own
    // variables.
    return XdgAutostartLoginItems::defaultAutostartFolder([env](std::string_view name) -> std::optional<std::string> {
      if (auto it = env.find(std::string(name)); it != env.end()) return it->second;
      return std::nullopt;
    });
  };
  EXPECT_EQ(folder({{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/ann"}}), fs::path("/cfg/autostart"));
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules require, and
  // HOME/.config is used instead.
  EXPECT_EQ(folder({{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/ann"}}), fs::path("/home/ann/.config/autostart"));
  // With neither variable set there is no folder to return.
  EXPECT_EQ(folder({}), std::nullopt);
}

}  // namespace

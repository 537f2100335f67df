// Files that other programs can write are read only as regular files of a bounded size: a FIFO
// in their place is never waited for, a link to /dev/zero never read from, an oversized file
// never read at all (and an oversized preference suite is kept aside whole at the next write).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Platform/Host/JsonFilePreferences.h"
#include "Platform/Host/PosixFileSystem.h"
#include "Platform/Host/SettingsFile.h"
#include "Platform/TextFiles.h"
#include "support/TemporaryFolder.h"

namespace orvane::platform::host {
namespace {

namespace fs = std::filesystem;

enum class Kind { fifo, devZero, folder, oversized };

const char* nameOf(Kind kind) {
  switch (kind) {
    case Kind::fifo:
      return "a FIFO";
    case Kind::devZero:
      return "a link to /dev/zero";
    case Kind::folder:
      return "a folder";
    case Kind::oversized:
      break;
  }
  return "a file over the cap";
}

// Puts something that is no readable file of the reader's size at the path.
void place(Kind kind, const fs::path& path, std::size_t cap) {
  switch (kind) {
    case Kind::fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      return;
    case Kind::devZero:
      fs::create_symlink("/dev/zero", path);
      return;
    case Kind::folder:
      fs::create_directory(path);
      return;
    case Kind::oversized: {
      // Sparse: one byte over the cap costs nothing to make.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(cap) + 1), 0);
      ::close(fd);
      return;
    }
  }
}

// Runs the read on a thread of its own and waits for it with a limit that only bounds a hang.
// A reader stuck opening a FIFO is let go by opening the FIFO's other end.
void expectReturnsPromptly(const fs::path& path, const std::function<void()>& read) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
    done.get();
    return;
  }
  ADD_FAILURE() << "the read waits on " << path;
  const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer >= 0) ::close(writer);
  done.wait();
}

struct Reader {
  const char* name;
  std::size_t cap;
  // The path it reads in a folder.
  std::function<fs::path(const fs::path& folder)> path;
  // Reads and checks that nothing came of it.
  std::function<void(const fs::path& folder)> readsNothing;
};

TEST(OutsideFilesTest, OnlyRegularFilesUpToTheirCapAreRead) {
  PosixFileSystem files;
  const std::vector<Reader> readers = {
      {"settings.json", SettingsFile::kMaxBytes, [](const fs::path& f) { return f / "settings.json"; },
       [](const fs::path& folder) {
         const SettingsFile settings(folder);
         EXPECT_FALSE(settings.text("supportHost"));
         EXPECT_TRUE(settings.refusal().has_value());
       }},
      {"a preference suite", JsonFilePreferences::kMaxFileBytes,
       [](const fs::path& f) { return f / "com.orvane.shortcuts.json"; },
       [](const fs::path& folder) {
         JsonFilePreferences suite(folder / "com.orvane.shortcuts.json");
         EXPECT_FALSE(suite.object("orvane_state"));
         EXPECT_TRUE(suite.snapshot().empty());
       }},
      {"the analytics queue", 4096, [](const fs::path& f) { return f / "events.json"; },
       [&files](const fs::path& folder) { EXPECT_FALSE(files.readAll(folder / "events.json", 4096)); }},
      {"a system file", kSmallFileMaxBytes, [](const fs::path& f) { return f / "uevent"; },
       [](const fs::path& folder) { EXPECT_FALSE(readSmallFile(folder / "uevent")); }},
  };
  for (const Reader& reader : readers) {
    for (const Kind kind : {Kind::fifo, Kind::devZero, Kind::folder, Kind::oversized}) {
      SCOPED_TRACE(std::string(reader.name) + " as " + nameOf(kind));
      testing::TemporaryFolder folder;
      const fs::path path = reader.path(folder.path());
      place(kind, path, reader.cap);
      expectReturnsPromptly(path, [&] { reader.readsNothing(folder.path()); });
      EXPECT_NE(fs::symlink_status(path).type(), fs::file_type::not_found) << "left where it was";
      if (kind == Kind::oversized) {
        EXPECT_EQ(fs::file_size(path), reader.cap + 1) << "left as it was";
      }
    }
  }
}

TEST(OutsideFilesTest, TheLogFileIsOpenedOnlyWhenItIsARegularFile) {
  // The technical log appends through openReadWrite: a FIFO there would block at the first
  // full pipe, /dev/zero would swallow every line.
  PosixFileSystem files;
  for (const Kind kind : {Kind::fifo, Kind::devZero, Kind::folder}) {
    SCOPED_TRACE(nameOf(kind));
    testing::TemporaryFolder folder;
    const fs::path path = folder.path() / "orvane-technical.log";
    place(kind, path, 0);
    expectReturnsPromptly(path, [&] {
      EXPECT_EQ(files.openReadWrite(path), nullptr);
      files.createEmptyFile(path, fs::perms::owner_read | fs::perms::owner_write);  // never waits for a reader either
    });
  }
}

TEST(OutsideFilesTest, AnOversizedSuiteIsReadAsEmptyAndKeptAsideWholeAtTheNextWrite) {
  testing::TemporaryFolder folder;
  const fs::path path = folder.path() / "com.orvane.shortcuts.json";
  std::string big = "{\"orvane_state\": \"enable\", \"pad\": \"";
  big += std::string(JsonFilePreferences::kMaxFileBytes, 'x');
  big += "\"}";
  std::ofstream(path, std::ios::binary) << big;
  std::ofstream(fs::path(path) += ".corrupt", std::ios::binary) << "an older damaged copy";

  JsonFilePreferences suite(path);
  EXPECT_FALSE(suite.object("orvane_state"));
  EXPECT_NE(suite.lastError().find("larger than 1 MiB"), std::string::npos) << suite.lastError();

  ASSERT_TRUE(suite.trySet("launchType", std::string("Launch and Enable"))) << suite.lastError();
  EXPECT_EQ(suite.snapshot(), (std::map<std::string, PrefValue>{{"launchType", std::string("Launch and Enable")}}));
  // Nothing lost: the oversized file sits beside it as it was, the older copy untouched.
  std::ifstream aside(fs::path(path) += ".corrupt-2", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), big);
  std::ifstream older(fs::path(path) += ".corrupt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "an older damaged copy");
}

}  // namespace
}  // namespace orvane::platform::host

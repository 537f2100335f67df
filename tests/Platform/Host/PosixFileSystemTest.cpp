/*
 * Tests PosixFileSystem on real files in temporary folders, with environment variables set for a
 * scope. It checks where the application support and temporary folders resolve, creation of
 * folders and files with their modes, open-file handles, size-capped reads, moveAside's numbering,
 * and replaceAtomically under both Durability values, including that a failed replace leaves
 * nothing behind.
 */
#include "Platform/Host/PosixFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace orvane::platform::host {
namespace {

namespace fs = std::filesystem;
using orvane::testing::ScopedVariable;
using orvane::testing::TemporaryFolder;

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

struct LocationCase {
  const char* xdgDataHome;
  const char* home;
  std::optional<fs::path> expected;
};

TEST(PosixFileSystemTest, ApplicationSupportFollowsXdgThenHome) {
  // XDG_DATA_HOME counts only when set, non-empty and absolute; otherwise HOME/.local/share is
  // used. A HOME that is unset, empty or relative gives nullopt. nullptr here stands for an unset
  // variable.
  const std::vector<LocationCase> cases = {
      {"/data/xdg", "/home/u", fs::path("/data/xdg")},
      {nullptr, "/home/u", fs::path("/home/u/.local/share")},
      {"", "/home/u", fs::path("/home/u/.local/share")},
      {"relative/xdg", "/home/u", fs::path("/home/u/.local/share")},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {nullptr, "relative-home", std::nullopt},
  };
  PosixFileSystem files;
  for (const auto& c : cases) {
    ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(files.applicationSupportDirectory(), c.expected)
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
}

TEST(PosixFileSystemTest, TemporaryDirectoryFallsBackToTmp) {
  PosixFileSystem files;
  {
    ScopedVariable tmp("TMPDIR", "/var/scratch");
    EXPECT_EQ(files.temporaryDirectory(), fs::path("/var/scratch"));
  }
  // An unset and an empty TMPDIR both give /tmp.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    ScopedVariable tmp("TMPDIR", unset);
    EXPECT_EQ(files.temporaryDirectory(), fs::path("/tmp"));
  }
}

TEST(PosixFileSystemTest, CreatesFoldersAndEmptyFiles) {
  TemporaryFolder folder;
  PosixFileSystem files;
  const fs::path nested = folder.path() / "a" / "b" / "c";
  EXPECT_TRUE(files.createDirectories(nested));
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(files.createDirectories(nested)) << "an existing folder is fine";

  const fs::path blocker = folder.path() / "blocker";
  writeFile(blocker, "x");
  // A regular file in the way fails both inside it and at its own path.
  EXPECT_FALSE(files.createDirectories(blocker / "inside")) << "a file stands where a folder should be";
  EXPECT_FALSE(files.createDirectories(blocker));

  const fs::path file = nested / "f.txt";
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_FALSE(files.exists(file));
  EXPECT_TRUE(files.createEmptyFile(file, ownerOnly));
  EXPECT_TRUE(files.exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(fs::status(file).permissions(), ownerOnly);
  writeFile(file, "kept");
  // An existing file counts as success, and neither its content nor its mode is touched by the new
  // mode.
  EXPECT_TRUE(files.createEmptyFile(file, fs::perms::all));
  EXPECT_EQ(contentOf(file), "kept") << "an existing file keeps its content";
  EXPECT_EQ(fs::status(file).permissions(), ownerOnly) << "and its mode";
  // A missing parent folder is not created: the call fails.
  EXPECT_FALSE(files.createEmptyFile(folder.path() / "missing" / "f.txt", ownerOnly));

  EXPECT_TRUE(files.setPermissions(nested, fs::perms::owner_all));
  EXPECT_EQ(fs::status(nested).permissions(), fs::perms::owner_all);
  EXPECT_FALSE(files.setPermissions(folder.path() / "missing", fs::perms::owner_all));
  // An open file's own: the file opened, not what its path leads to by now.
  {
    // Opened with every permission bit, so a change made through the handle shows.
    fs::permissions(file, fs::perms::all);
    auto open = files.openReadWrite(file);
    ASSERT_NE(open, nullptr);
    fs::rename(file, nested / "moved.txt");
    writeFile(file, "put in its place");
    fs::permissions(file, fs::perms::all);
    // Acts on the open file: the moved file gets owner-only, while the new file at the old path
    // keeps all its bits.
    EXPECT_TRUE(open->setPermissions(ownerOnly));
    EXPECT_EQ(fs::status(nested / "moved.txt").permissions(), ownerOnly);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::all);
    EXPECT_TRUE(open->setPermissions(ownerOnly)) << "when it has them already";
    open->close();
    EXPECT_FALSE(open->setPermissions(ownerOnly)) << "once closed";
    fs::remove(nested / "moved.txt");
    fs::permissions(file, ownerOnly);
  }

  EXPECT_TRUE(files.removeFile(file));
  EXPECT_FALSE(files.exists(file));
  // Removing a file that is gone fails.
  EXPECT_FALSE(files.removeFile(file));
}

TEST(PosixFileSystemTest, OpenFileReadsWritesSeeksAndTruncates) {
  TemporaryFolder folder;
  PosixFileSystem files;
  const fs::path path = folder.path() / "log";
  EXPECT_EQ(files.openReadWrite(path), nullptr) << "only existing files open";
  writeFile(path, "hello");

  auto file = files.openReadWrite(path);
  ASSERT_NE(file, nullptr);
  // Returns the new offset, the file's size: 5, then 11 after the 6 bytes of " world".
  EXPECT_EQ(file->seekToEnd(), 5u);
  EXPECT_TRUE(file->write(" world"));
  EXPECT_EQ(file->seekToEnd(), 11u);
  EXPECT_TRUE(file->seek(6));
  EXPECT_EQ(file->readToEnd(), "world");
  EXPECT_TRUE(file->seek(0));
  EXPECT_EQ(file->readToEnd(), "hello world");
  // Keeps "he"; the write that follows lands right after it, giving "hey!" with no gap at the old
  // offset 11.
  EXPECT_TRUE(file->truncate(2));
  EXPECT_TRUE(file->write("y!"));
  EXPECT_TRUE(file->close());
  EXPECT_EQ(contentOf(path), "hey!");

  // Once closed, every call fails or gives nullopt.
  EXPECT_FALSE(file->close()) << "closed twice";
  EXPECT_FALSE(file->write("late"));
  EXPECT_EQ(file->readToEnd(), std::nullopt);
  EXPECT_EQ(file->seekToEnd(), std::nullopt);
}

TEST(PosixFileSystemTest, ReadAllReadsLargeFilesWhole) {
  TemporaryFolder folder;
  PosixFileSystem files;
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += "line " + std::to_string(i) + "\n";
  writeFile(folder.path() / "big", big);
  EXPECT_EQ(files.readAll(folder.path() / "big"), big);
  writeFile(folder.path() / "empty", "");
  EXPECT_EQ(files.readAll(folder.path() / "empty"), "");
  EXPECT_EQ(files.readAll(folder.path() / "missing"), std::nullopt);
  EXPECT_EQ(files.readAll(folder.path()), std::nullopt) << "a folder is not a file";

  // A maximum: up to it the file is read, past it not at all. Files under /proc tell no size.
  EXPECT_EQ(files.readAll(folder.path() / "big", big.size()), big);
  // The cap is inclusive: a file exactly at it is read, one byte more is refused whole.
  EXPECT_EQ(files.readAll(folder.path() / "big", big.size() - 1), std::nullopt);
  EXPECT_EQ(files.readAll(folder.path() / "empty", 0), "");
  const auto version = files.readAll("/proc/version");
  ASSERT_TRUE(version);
  EXPECT_EQ(files.readAll("/proc/version", version->size()), *version);
  // One byte under the real length is refused here too, so the cap holds for bytes read, not only
  // for the size stat reports.
  EXPECT_EQ(files.readAll("/proc/version", version->size() - 1), std::nullopt);
}

TEST(PosixFileSystemTest, MoveAsideNeverReplacesAnything) {
  TemporaryFolder folder;
  PosixFileSystem files;
  const fs::path file = folder.path() / "queue.json";
  std::vector<std::optional<fs::path>> moved;
  for (int round = 1; round <= 3; ++round) {
    writeFile(file, "round " + std::to_string(round));
    // Each round writes a new file and moves it aside; an existing name is never overwritten, so
    // the suffix gains -2, then -3.
    moved.push_back(files.moveAside(file, ".old"));
  }
  EXPECT_EQ(moved, (std::vector<std::optional<fs::path>>{folder.path() / "queue.json.old",
                                                         folder.path() / "queue.json.old-2",
                                                         folder.path() / "queue.json.old-3"}));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(contentOf(folder.path() / "queue.json.old"), "round 1");
  EXPECT_EQ(contentOf(folder.path() / "queue.json.old-2"), "round 2");
  EXPECT_EQ(contentOf(folder.path() / "queue.json.old-3"), "round 3");
  // With no file at the path there is nothing to move and no name is returned.
  EXPECT_EQ(files.moveAside(file, ".old"), std::nullopt) << "nothing to move";
}

// Runs each replace test once per Durability value.
class ReplaceAtomicallyTest : public ::testing::TestWithParam<PosixFileSystem::Durability> {};

TEST_P(ReplaceAtomicallyTest, SwapsContentAndSetsMode) {
  TemporaryFolder folder;
  PosixFileSystem files(GetParam());
  const fs::path path = folder.path() / "data.json";
  writeFile(path, "old");
  ::chmod(path.c_str(), 0600);

  // An open handle keeps reading the old file: the new content arrives as a new file.
  auto before = files.openReadWrite(path);
  ASSERT_TRUE(files.replaceAtomically(path, "new content"));
  EXPECT_EQ(contentOf(path), "new content");
  // No mode given: 0644, though the old file was 0600, so the old mode is not carried over.
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(before->readToEnd(), "old");

  ASSERT_TRUE(files.replaceAtomically(path, "private", fs::perms::owner_read | fs::perms::owner_write));
  EXPECT_EQ(contentOf(path), "private");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(files.replaceAtomically(folder.path() / "fresh", "")) << "a missing file is created";
  EXPECT_EQ(contentOf(folder.path() / "fresh"), "");

  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  // Only data.json and fresh remain.
  EXPECT_EQ(entries, 2u) << "no temporary or old file is left behind";
}

TEST_P(ReplaceAtomicallyTest, FailureLeavesNoTrace) {
  TemporaryFolder folder;
  PosixFileSystem files(GetParam());
  // A folder standing at the path can be neither swapped with a file nor renamed over.
  const fs::path taken = folder.path() / "taken";
  fs::create_directory(taken);
  writeFile(taken / "inside", "x");
  // Fails without touching the folder or its content.
  EXPECT_FALSE(files.replaceAtomically(taken, "content"));
  EXPECT_EQ(contentOf(taken / "inside"), "x");
  EXPECT_FALSE(files.replaceAtomically(folder.path() / "missing" / "file", "content"));

  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  // Only "taken" remains after both failures.
  EXPECT_EQ(entries, 1u);
}

INSTANTIATE_TEST_SUITE_P(Durabilities, ReplaceAtomicallyTest,
                         ::testing::Values(PosixFileSystem::Durability::Cached,
                                           PosixFileSystem::Durability::Synced),
                         [](const auto& param) {
                           // Names each instance after its Durability value.
                           return param.param == PosixFileSystem::Durability::Cached ? "Cached" : "Synced";
                         });

}  // namespace
}  // namespace orvane::platform::host

#include "Orvane/Engine/TechnicalLog.h"

#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/PosixFileSystem.h"
#include "Platform/Sim/SimMainLoop.h"
#include "support/FaultyFileSystem.h"
#include "support/TemporaryFolder.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileSystem;
using testing::FileOp;

constexpr const char* kStart = "2025-03-01 14:07:09.512";
const std::string kMarker = std::string(kStart) + " --- earlier log trimmed ---\n";

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Equality that reports where long texts part instead of printing them whole.
::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at > 40 ? at - 40 : 0;
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " vs " << expected.size() << ", first difference at byte " << at
         << ":\n  actual   " << ::testing::PrintToString(actual.substr(from, 80)) << "\n  expected "
         << ::testing::PrintToString(expected.substr(from, 80));
}

// The trim as literally described: the last `n` characters by ICU's boundaries over the whole
// text, fewer when they hold more than `bytes` bytes (from the first character that starts
// within the last `bytes`), then everything through their first "\n" dropped.
std::string literalKept(const std::string& text, std::size_t n,
                        std::size_t bytes = std::numeric_limits<std::size_t>::max()) {
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
  ubrk_setUText(it, ut, &status);
  std::vector<std::size_t> boundaries;
  for (std::int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it))
    boundaries.push_back(static_cast<std::size_t>(b));
  ubrk_close(it);
  utext_close(ut);
  const std::size_t count = boundaries.size() - 1;
  std::size_t start = count > n ? boundaries[count - n] : 0;
  while (text.size() - start > bytes) start = *std::upper_bound(boundaries.begin(), boundaries.end(), start);
  std::string kept = text.substr(start);
  const std::size_t lf = kept.find('\n');
  return lf == std::string::npos ? kept : kept.substr(lf + 1);
}

// `count` numbered ASCII lines of exactly `width` bytes each, newline included.
std::string numberedLines(int count, std::size_t width, int first = 0) {
  std::string out;
  for (int i = first; i < first + count; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    line.resize(width - 1, '.');
    out += line + '\n';
  }
  return out;
}

class TechnicalLogTest : public ::testing::Test {
 protected:
  TechnicalLogTest() { files.overrideApplicationSupportDirectory(folder.path() / "support"); }

  fs::path logPath() const { return folder.path() / "support" / "Orvane" / "orvane-technical.log"; }
  std::string log() const { return contentOf(logPath()); }

  orvane::testing::TemporaryFolder folder;
  platform::host::PosixFileSystem disk;
  FaultyFileSystem files{disk};
  sim::SimMainLoop clock;
  ScopedTechnicalLogEnvironment environment{{&files, &clock}};
};

TEST_F(TechnicalLogTest, WritesTimestampedLines) {
  struct Case {
    std::function<void()> write;
    std::string expected;
  };
  const std::string ts = kStart;
  const std::vector<Case> cases = {
      {[] { technicalLog("enable", 2, "screens", true, 1.65); }, ts + " enable 2 screens true 1.65\n"},
      {[] { technicalLog("first\nsecond"); }, ts + " first\n" + ts + " second\n"},
      {[] { technicalLog("ends with newline\n"); }, ts + " ends with newline\n" + ts + " \n"},
      {[] { technicalLog(""); }, ts + " \n"},
      {[] { technicalLogError("gamma", -1, false); }, ts + " ERROR gamma -1 false\n"},
      {[] { technicalLogError("a\nb"); }, ts + " ERROR a\n" + ts + " ERROR b\n"},
      {[] { technicalLogSeparated(", ", "x", 1.0, 'c'); }, ts + " x, 1.0, c\n"},
      {[] { writeTechnicalLines("raw", true); }, ts + " ERROR raw\n"},
  };
  std::string expected;
  for (const auto& c : cases) {
    c.write();
    expected += c.expected;
    ASSERT_TRUE(sameText(log(), expected));
  }
  EXPECT_EQ(readTechnicalLog(), expected);
}

TEST_F(TechnicalLogTest, TimestampIsLocalTimeWithTruncatedMilliseconds) {
  struct Case {
    std::int64_t startMillis;
    int utcOffset;
    int advanceMicros;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {sim::SimMainLoop::kDefaultStartUnixMillis, 0, 0, "2025-03-01 14:07:09.512"},
      {sim::SimMainLoop::kDefaultStartUnixMillis, 0, 487999, "2025-03-01 14:07:09.999"},
      {sim::SimMainLoop::kDefaultStartUnixMillis, 0, 488000, "2025-03-01 14:07:10.000"},
      {sim::SimMainLoop::kDefaultStartUnixMillis, -15 * 3600, 0, "2025-02-28 23:07:09.512"},
      {1704164645006, 0, 0, "2024-01-02 03:04:05.006"},
  };
  for (const auto& c : cases) {
    sim::SimMainLoop other(c.startMillis, c.utcOffset);
    other.advance(std::chrono::microseconds(c.advanceMicros));
    ScopedTechnicalLogEnvironment scoped({&files, &other});
    EXPECT_EQ(logTimestamp(), c.expected);
  }
  clock.advanceSeconds(1.5);
  technicalLog("later");
  EXPECT_TRUE(sameText(log(), "2025-03-01 14:07:11.012 later\n"));
}

TEST_F(TechnicalLogTest, LocationFollowsTheFolders) {
  EXPECT_EQ(technicalLogURL(), logPath());
  files.overrideApplicationSupportDirectory(std::nullopt);
  files.overrideTemporaryDirectory(folder.path() / "tmp");
  const fs::path inTemporary = folder.path() / "tmp" / "Orvane" / "orvane-technical.log";
  EXPECT_EQ(technicalLogURL(), inTemporary);
  technicalLog("no application support");
  EXPECT_EQ(contentOf(inTemporary), std::string(kStart) + " no application support\n");
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(TechnicalLogTest, FolderThatCannotBeCreatedDropsTheWrite) {
  writeFile(folder.path() / "support" / "Orvane", "a file where the folder belongs");
  technicalLog("lost");
  technicalLogError("lost too");
  EXPECT_EQ(readTechnicalLog(), "");
  EXPECT_EQ(contentOf(folder.path() / "support" / "Orvane"), "a file where the folder belongs");
}

// The log tells what runs on the machine and the displays' facts: the user's alone, however it
// came to be.
TEST_F(TechnicalLogTest, TheLogIsTheUsersAloneHoweverItCameToBe) {
  // "0600": what a failure shows.
  const auto modeOf = [](const fs::path& path) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(fs::status(path).permissions()));
    return std::string(mode);
  };
  const fs::path orvaneFolder = logPath().parent_path();

  // A log an earlier version left readable by everyone: tightened at the first append.
  writeFile(logPath(), "earlier\n");
  fs::permissions(logPath(), static_cast<fs::perms>(0644));
  fs::permissions(orvaneFolder, static_cast<fs::perms>(0755));
  technicalLog("tightened");
  EXPECT_EQ(modeOf(logPath()), "0600");
  EXPECT_EQ(modeOf(orvaneFolder), "0700");

  // Written anew by a trim.
  writeFile(logPath(), numberedLines(1800, 100));
  technicalLog("trimmed");
  ASSERT_TRUE(log().starts_with(kMarker));
  EXPECT_EQ(modeOf(logPath()), "0600");

  // Made anew, folder and file.
  fs::remove_all(orvaneFolder);
  technicalLog("made");
  EXPECT_EQ(log(), std::string(kStart) + " made\n");
  EXPECT_EQ(modeOf(logPath()), "0600");
  EXPECT_EQ(modeOf(orvaneFolder), "0700");

  // Put back readable by everyone while the program runs (restored from a copy, or written by an
  // earlier version beside it): tightened at the next append.
  fs::remove(logPath());
  writeFile(logPath(), "restored\n");
  fs::permissions(logPath(), static_cast<fs::perms>(0644));
  technicalLog("after the restore");
  EXPECT_EQ(modeOf(logPath()), "0600");

  // A tightening that failed is tried again at the next append: the folder's...
  fs::remove_all(orvaneFolder);
  fs::create_directories(orvaneFolder);
  fs::permissions(orvaneFolder, static_cast<fs::perms>(0755));
  files.failNth(FileOp::SetPermissions);
  technicalLog("folder not yet");
  EXPECT_EQ(modeOf(orvaneFolder), "0755");
  technicalLog("folder again");
  EXPECT_EQ(modeOf(orvaneFolder), "0700");
  // ... and the file's.
  fs::permissions(logPath(), static_cast<fs::perms>(0644));
  files.failNth(FileOp::SetFilePermissions);
  technicalLog("file not yet");
  EXPECT_EQ(modeOf(logPath()), "0644");
  technicalLog("file again");
  EXPECT_EQ(modeOf(logPath()), "0600");
}

TEST(TechnicalLogWithoutEnvironment, DropsWritesAndReadsNothing) {
  ScopedTechnicalLogEnvironment none({});
  technicalLog("nowhere");
  EXPECT_EQ(readTechnicalLog(), "");
  EXPECT_EQ(technicalLogURL(), fs::path());
}

TEST_F(TechnicalLogTest, TrimsFromTheLimitOnward) {
  // The appended line is the timestamp, a space, 75 bytes of text and a newline: 100 bytes.
  const std::string text(75, 't');
  const std::string line = std::string(kStart) + " " + text + "\n";
  for (const std::uint64_t after : {kTechnicalLogTrimBytes - 1, kTechnicalLogTrimBytes}) {
    // Lines of 100 bytes, the first one cut short to reach the exact size.
    const std::size_t size = after - line.size();
    std::string before = numberedLines(static_cast<int>(size / 100) + 1, 100);
    before.erase(0, before.size() - size);
    writeFile(logPath(), before);
    technicalLog(text);
    const std::string all = before + line;
    ASSERT_EQ(all.size(), after);
    if (after < kTechnicalLogTrimBytes) {
      EXPECT_TRUE(sameText(log(), all)) << "one byte below the limit stays whole";
    } else {
      const std::string kept = all.substr(all.find('\n', all.size() - kTechnicalLogKeptCharacters) + 1);
      EXPECT_TRUE(sameText(log(), kMarker + kept));
      EXPECT_EQ(kept.substr(0, 5), "line ") << "the first kept line is whole";
      EXPECT_LT(kept.size(), kTechnicalLogKeptCharacters);
    }
  }
}

TEST_F(TechnicalLogTest, KeepsAtMostTheLimitInBytesFromACharacterStart) {
  // Multi-byte text is cut to the first line start among its last 176000 bytes: the last 176000
  // characters would be larger than the trigger, and every later append would rewrite the file.
  // Each line: "NNNN " + 95 decomposed letters (3 bytes, one character each) + "\n": 101
  // characters in 291 bytes.
  std::string lines;
  for (int i = 0; i < 2000; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d ", i);
    lines += number;
    for (int k = 0; k < 95; ++k) lines += "e\u0301";
    lines += '\n';
  }
  std::string decomposed;  // no line break: the cut lands inside "e\u0301" and moves to the next "e"
  for (int k = 0; k < 70000; ++k) decomposed += "e\u0301";
  std::string emoji;  // four bytes each
  for (int k = 0; k < 50000; ++k) emoji += "\U0001F600";
  struct Case {
    const char* name;
    std::string before;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"ascii without newline", "old first line\n" + std::string(kTechnicalLogTrimBytes, 'x'),
       std::string(kTechnicalLogKeptCharacters, 'x')},
      {"decomposed lines", lines, lines.substr(lines.find('\n', lines.size() - kTechnicalLogKeptBytes) + 1)},
      {"decomposed without newline", decomposed, decomposed.substr(decomposed.size() - 175998)},
      {"emoji without newline", emoji, emoji.substr(emoji.size() - kTechnicalLogKeptBytes)},
  };
  for (const Case& c : cases) {
    // trimTechnicalLog works on any open log; no append needed here.
    writeFile(logPath(), c.before);
    auto file = files.openReadWrite(logPath());
    trimTechnicalLog(*file, logPath());
    file->close();
    EXPECT_TRUE(sameText(log(), kMarker + c.kept)) << c.name;
    EXPECT_TRUE(sameText(c.kept, literalKept(c.before, kTechnicalLogKeptCharacters, kTechnicalLogKeptBytes)))
        << c.name;
    EXPECT_LE(c.kept.size(), kTechnicalLogKeptBytes) << c.name;
  }

  // So the next lines of multi-byte text append without a rewrite until the trigger again.
  const int rewrites = files.calls(FileOp::ReplaceAtomically);
  for (int i = 0; i < 20; ++i) technicalLog("caf\u00E9 \u2192 \U0001F600 line", i);
  EXPECT_EQ(files.calls(FileOp::ReplaceAtomically), rewrites);
}

TEST_F(TechnicalLogTest, FailedRewriteKeepsTheOldFile) {
  const std::string before = numberedLines(1800, 100);
  writeFile(logPath(), before);
  files.failNth(FileOp::ReplaceAtomically);
  technicalLog("pushes it over the limit");
  const std::string appended = before + kStart + " pushes it over the limit\n";
  EXPECT_TRUE(sameText(log(), appended)) << "the append stays, the old text is not lost";
  EXPECT_EQ(files.calls(FileOp::ReplaceAtomically), 1);

  technicalLog("next");
  EXPECT_EQ(log().substr(0, kMarker.size()), kMarker) << "the next append trims";
}

TEST_F(TechnicalLogTest, FailedAppendTrimsNothing) {
  const std::string before = numberedLines(1800, 100);
  writeFile(logPath(), before);
  struct Case {
    FileOp op;
    const char* name;
  };
  for (const Case& c :
       {Case{FileOp::OpenReadWrite, "open"}, Case{FileOp::SeekToEnd, "seek"}, Case{FileOp::Write, "write"}}) {
    files.failNth(c.op);
    technicalLog("over the limit");
    EXPECT_TRUE(sameText(log(), before)) << c.name;
  }
  EXPECT_EQ(files.calls(FileOp::ReadToEnd), 0);
  EXPECT_EQ(files.calls(FileOp::ReplaceAtomically), 0);
  EXPECT_EQ(files.calls(FileOp::Close), 2) << "an opened file is closed after a failure";
}

TEST_F(TechnicalLogTest, AWriteCutShortLeavesNothingOfItsLine) {
  // A full disk ends a write anywhere: in the time stamp, inside a character, before the
  // newline. The line is whole or absent, and the next one starts a line of its own.
  const std::string line = std::string(kStart) + " \u2192 arrow\n";
  technicalLog("starts fine");
  const std::string before = std::string(kStart) + " starts fine\n";
  for (const std::size_t written : {std::size_t{0}, std::size_t{7}, std::string(kStart).size() + 3, line.size() - 1}) {
    files.failNth(FileOp::Write, 1, written);
    technicalLog("\u2192 arrow");
    EXPECT_TRUE(sameText(log(), before)) << written << " bytes written";
  }
  technicalLog("after the full disk");
  EXPECT_TRUE(sameText(log(), before + kStart + " after the full disk\n"));
}

TEST_F(TechnicalLogTest, InvalidUtf8IsTrimmedAndRead) {
  // Another program (or an older version) left a broken sequence in the file.
  writeFile(logPath(), std::string(kStart) + " starts fine\n" + kStart + " \xE2\x86");
  technicalLog("after the damage");
  std::string read = readTechnicalLog();
  EXPECT_NE(read.find("\uFFFD" + std::string(kStart) + " after the damage\n"), std::string::npos) << read;

  // A bad byte in a log past the limit: the trim goes ahead and mends it.
  const std::string tail = "kept \xFF byte\n";
  std::string before = numberedLines(1800, 100) + tail;
  writeFile(logPath(), before);
  technicalLog("trim now");
  const std::string trimmed = log();
  EXPECT_EQ(trimmed.substr(0, kMarker.size()), kMarker);
  EXPECT_NE(trimmed.find("kept \uFFFD byte\n" + std::string(kStart) + " trim now\n"), std::string::npos);
  EXPECT_TRUE(sameText(readTechnicalLog(), trimmed));
}

TEST_F(TechnicalLogTest, ConcurrentWritersNeverInterleave) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int n = 0; n < kCalls; ++n) technicalLog("writer", t, "call", n, "\nwriter", t, "end", n);
    });
  }
  for (auto& thread : threads) thread.join();

  const std::string all = log();
  ASSERT_LT(all.size(), kTechnicalLogTrimBytes);
  const std::regex first(std::string(kStart) + " writer (\\d) call (\\d+) ");
  std::set<std::pair<int, int>> seen;
  std::istringstream lines(all);
  std::string line;
  std::string next;
  while (std::getline(lines, line)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, first)) << line;
    ASSERT_TRUE(std::getline(lines, next));
    EXPECT_EQ(next, std::string(kStart) + " writer " + match[1].str() + " end " + match[2].str())
        << "the two lines of one call stay together";
    seen.insert({std::stoi(match[1]), std::stoi(match[2])});
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kCalls));
}

// The line-by-line search for the cut must agree with the literal algorithm on any text.
TEST(KeptTechnicalLogText, AgreesWithTheLiteralAlgorithm) {
  const std::vector<std::string> pieces = {"a",      "b",          "\n",           "\r",         "\r\n",
                                           "\u00E9", "e\u0301",    "\u2192",       "\U0001F600", "\U0001F1EB",
                                           "\u200D", "\U0001F468", "\u1100\u1161", "\u0301"};
  std::mt19937 random(99);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    const std::size_t n = random() % 25;
    const std::size_t bytes = round % 2 == 0 ? kTechnicalLogKeptBytes : random() % 60;
    ASSERT_EQ(std::string(keptTechnicalLogText(text, n, bytes)), literalKept(text, n, bytes))
        << ::testing::PrintToString(text) << " n=" << n << " bytes=" << bytes;
  }
}

}  // namespace
}  // namespace orvane

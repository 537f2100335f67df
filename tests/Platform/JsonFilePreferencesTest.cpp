/*
 * Exercises a preferences store that keeps each named suite as a `<name>.json` file in one folder,
 * guarded by a sibling `.lock` file that other programs also take with flock. The fixture gives
 * each test a fresh temporary folder; helpers fork child processes and run shell scripts so that
 * real writers in other processes contend with this one. LockedSuiteTest wires the suites to a
 * HostMainLoop and a report callback. Writes that find the lock taken are queued there and
 * replayed onto every read, then flushed by the loop once SuiteLockHolder lets go. The last test
 * covers how the default folder is derived from the environment.
 */
#include "Platform/Host/JsonFilePreferences.h"
#include "Platform/Host/HostMainLoop.h"
#include "support/SuiteLockHolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using orvane::platform::Bytes;
using orvane::platform::PrefValue;
using WriteResult = orvane::platform::Preferences::WriteResult;
using orvane::platform::host::ExitDeadline;
using orvane::platform::host::HostMainLoop;
using orvane::platform::host::JsonFilePreferences;
using orvane::platform::host::JsonFilePreferencesSuites;
using orvane::testing::SuiteLockHolder;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Suite used as a mailbox that shell scripts also write; its file is folder_ /
// "com.orvane.shortcuts.json".
constexpr const char* kMailbox = "com.orvane.shortcuts";

// Returns the whole file byte for byte; a file that cannot be opened yields an empty string rather
// than an error.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Truncates any old content; binary mode keeps the bytes exactly as given, newlines included.
void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Masks with 07777 so only permission bits remain and the file-type bits of a folder do not spoil
// comparisons such as 0700. A failed stat is recorded as a test failure and leaves st zeroed,
// giving 0.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Runs `body` in a child process and returns its exit status. The child leaves with _exit so
// that none of the test framework's teardown runs twice.
pid_t spawn(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  // Maps a normal exit to its code and a death by signal to 128 plus the signal, as shells do:
  // SIGKILL (9) gives 137. A failed waitpid gives -1, which no expected status matches.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Plain == would reject NaN against NaN and accept -0.0 against 0.0. NaN therefore matches only
// NaN, and for other doubles the sign bit must agree too. Every other pair falls back to the
// variant's ==, which also requires the same alternative.
bool sameValue(const PrefValue& a, const PrefValue& b) {
  auto* da = std::get_if<double>(&a);
  auto* db = std::get_if<double>(&b);
  if (da && db && std::isnan(*da)) return std::isnan(*db);
  if (da && db) return *da == *db && std::signbit(*da) == std::signbit(*db);
  return a == b;
}

// Missing or non-integer values count as 0. So nullopt gives 1, integer 5 gives 6, and a string
// gives 1. Used as the update callback for counters.
PrefValue increment(std::optional<PrefValue> v) {
  return PrefValue{(v && std::holds_alternative<std::int64_t>(*v) ? std::get<std::int64_t>(*v) : 0) + 1};
}

class JsonFilePreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Honors a non-empty TMPDIR so the tests run where the environment wants temporaries, else
    // /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "orvane-prefs-XXXXXX").string();
    // mkdtemp fills in the XXXXXX and creates the folder; the ASSERT aborts SetUp if it could not.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // folder_ sits two levels below root_ and is not created, so tests see the store create both
    // levels itself.
    folder_ = root_ / "config" / "orvane";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a cleanup failure from throwing out of TearDown.
    fs::remove_all(root_, ec);
  }

  fs::path standardFile() const { return folder_ / "com.quillmoss.orvane.json"; }

  fs::path root_;
  fs::path folder_;
};

TEST_F(JsonFilePreferencesTest, EveryTypeRoundTripsThroughTheFileIntoAFreshInstance) {
  // One entry per edge case of each alternative. These are the int64 extremes, negative zero, a
  // denormal, NaN and the infinities (which plain JSON numbers cannot hold), strings shaped like
  // the tagged data object, and byte strings of several lengths.
  const std::map<std::string, PrefValue> values = {
      {"true", true},
      {"false", false},
      {"zero", std::int64_t{0}},
      {"int max", std::numeric_limits<std::int64_t>::max()},
      {"int min", std::numeric_limits<std::int64_t>::min()},
      {"two point zero", 2.0},
      {"tenth", 0.1},
      {"negative zero", -0.0},
      {"huge", 1e300},
      {"denormal", 5e-324},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
      {"inf", std::numeric_limits<double>::infinity()},
      {"-inf", -std::numeric_limits<double>::infinity()},
      {"text", std::string("h\xC3\xA9llo \"quoted\"\n")},
      {"empty text", std::string()},
      {"text like data", std::string(R"({"$data": "AAEC"})")},
      {"text tag", std::string("$data")},
      {"empty data", Bytes{}},
      {"data 1", Bytes{0xFF}},
      {"data 2", Bytes{0x00, 0x01}},
      {"data 3", Bytes{0xFB, 0xFF, 0xBF}},
      {"data 5", Bytes{1, 2, 3, 4, 5}},
  };
  {
    // The writer lives in its own scope and is destroyed before the reader is built, so every
    // value the reader sees came through the file.
    JsonFilePreferencesSuites writer(folder_);
    for (const auto& [key, value] : values) ASSERT_TRUE(writer.standard().trySet(key, value)) << key;
  }
  JsonFilePreferencesSuites reader(folder_);
  const auto stored = reader.standard().snapshot();
  ASSERT_EQ(stored.size(), values.size());
  for (const auto& [key, value] : values) {
    ASSERT_TRUE(stored.count(key)) << key;
    // Comparing the index catches a value that comes back as another alternative, such as 2.0
    // reloaded as integer 2.
    EXPECT_EQ(stored.at(key).index(), value.index()) << key;
    EXPECT_TRUE(sameValue(stored.at(key), value)) << key;
  }
  // A string that looks like a tagged data object must stay text, not be read back as bytes.
  EXPECT_EQ(reader.standard().exactString("text like data"), R"({"$data": "AAEC"})");

  // The file is plain JSON that people and other tools can read.
  const auto json = nlohmann::json::parse(readText(standardFile()));
  // A whole-number double is written as a JSON float, which is what lets 2.0 reload as a double.
  EXPECT_EQ(json.at("two point zero").type(), nlohmann::json::value_t::number_float);
  // Byte data is stored as a one-key object tagged "$data" holding text, which is why plain
  // strings shaped the same way need the checks above.
  EXPECT_EQ(json.at("data 3"), nlohmann::json({{"$data", "+/+/"}}));
}

TEST_F(JsonFilePreferencesTest, FirstWriteCreatesAPrivateFolderAndFileAndRemoveDeletesTheKey) {
  JsonFilePreferencesSuites suites(folder_);
  // Reading a suite that has no file must not create anything on disk.
  EXPECT_EQ(suites.standard().object("k"), std::nullopt);  // a missing file is an empty suite
  EXPECT_FALSE(fs::exists(folder_));

  suites.standard().set("k", 1);
  suites.standard().set("other", 2);
  // The first write creates both missing folder levels as 0700 and the file as 0600.
  EXPECT_EQ(modeOf(folder_), 0700u);
  EXPECT_EQ(modeOf(folder_.parent_path()), 0700u);
  EXPECT_EQ(modeOf(standardFile()), 0600u);

  suites.standard().remove("k");
  EXPECT_EQ(suites.standard().object("k"), std::nullopt);
  // A fresh instance confirms the removal reached the file and that 2 reloads as an int64.
  EXPECT_EQ(JsonFilePreferencesSuites(folder_).standard().snapshot(),
            (std::map<std::string, PrefValue>{{"other", std::int64_t{2}}}));

  // Nothing but the suite files and their lock files is left behind.
  std::vector<std::string> names;
  // The listing shows no temporaries left after writes; the lock file stays beside the suite file.
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"com.quillmoss.orvane.json", "com.quillmoss.orvane.json.lock"}));
}

TEST_F(JsonFilePreferencesTest, SuitesMapToTheirOwnFilesAndNamesThatEscapeAreRefused) {
  JsonFilePreferencesSuites suites(folder_);
  // Lookups return the same instance each time (equal addresses), so callers can keep references
  // to a suite.
  EXPECT_EQ(&suites.suite("com.quillmoss.orvane"), &suites.standard());
  EXPECT_EQ(&suites.suite(kMailbox), &suites.suite(kMailbox));
  ASSERT_TRUE(suites.suite(kMailbox).trySet("command", "toggle"));
  EXPECT_TRUE(fs::exists(folder_ / "com.orvane.shortcuts.json"));
  EXPECT_EQ(suites.standard().object("command"), std::nullopt);

  // Names that climb out of the folder, contain a slash, are absolute, hidden, empty or hold a
  // NUL. The NUL case needs the length constructor because a literal would stop at the NUL.
  const std::vector<std::string> escaping = {"../escape", "a/b", "/etc/passwd",         ".hidden",
                                             "..",        "",    std::string("a\0b", 3)};
  for (const auto& name : escaping) {
    SCOPED_TRACE(name);
    // suite() still hands back an object for a refused name; its writes fail with a reason and its
    // reads are empty.
    auto& refused = suites.suite(name);
    EXPECT_FALSE(refused.trySet("k", 1));
    EXPECT_NE(refused.lastError().find("invalid preferences suite name"), std::string::npos);
    EXPECT_EQ(refused.update("k", increment), WriteResult::failed);
    EXPECT_EQ(refused.object("k"), std::nullopt);
  }
  // Confirms no refused name created a file outside the folder or a hidden one inside it.
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "escape.json"));
  EXPECT_FALSE(fs::exists(folder_ / ".hidden.json"));
}

TEST_F(JsonFilePreferencesTest, AChangeByAnotherProcessIsSeenWithoutReopening) {
  JsonFilePreferencesSuites suites(folder_);
  auto& mailbox = suites.suite(kMailbox);
  mailbox.set("counter", 5);
  EXPECT_EQ(mailbox.integer("counter"), 5);

  // Same size, written right away: only a fresh stamp tells the files apart.
  const pid_t child = spawn([&] {
    // The forked child builds its own instance so its writes go through the file and lock, not the
    // parent's in-memory copy.
    JsonFilePreferencesSuites own(folder_);
    return own.suite(kMailbox).trySet("counter", 6) && own.suite(kMailbox).trySet("added", "x") ? 0 : 1;
  });
  ASSERT_EQ(waitFor(child), 0);
  // The parent's existing instance picks up the other process's change on its next read, without
  // reopening.
  EXPECT_EQ(mailbox.integer("counter"), 6);
  EXPECT_EQ(mailbox.exactString("added"), "x");

  // A hand edit in place that even restores the modification time.
  std::this_thread::sleep_for(JsonFilePreferences::kRacyWindow + std::chrono::milliseconds(20));
  EXPECT_EQ(mailbox.integer("counter"), 6);  // loaded once the file is old enough to trust its stamp
  struct stat before {};
  ASSERT_EQ(::stat((folder_ / "com.orvane.shortcuts.json").c_str(), &before), 0);
  std::string text = readText(folder_ / "com.orvane.shortcuts.json");
  text.replace(text.find('6'), 1, "7");
  writeText(folder_ / "com.orvane.shortcuts.json", text);
  // Puts back the access and modification times saved before the edit, so the mtime alone cannot
  // reveal the change.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder_ / "com.orvane.shortcuts.json").c_str(), times, 0), 0);
  // The in-place edit is still noticed even though size and mtime match what was seen before.
  EXPECT_EQ(mailbox.integer("counter"), 7);
}

TEST_F(JsonFilePreferencesTest, ConcurrentWritersInSeveralProcessesLoseNoUpdate) {
  // Three children times 200 rounds must leave "shared" at exactly 600; any lost read-modify-write
  // shows as less.
  constexpr int kChildren = 3;
  constexpr int kRounds = 200;
  JsonFilePreferencesSuites parent(folder_);
  EXPECT_EQ(parent.suite(kMailbox).snapshot().size(), 0u);

  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    // c is captured by value so each child writes its own key. The return codes 1 and 2 tell which
    // step failed.
    children.push_back(spawn([&, c] {
      JsonFilePreferencesSuites own(folder_);
      auto& mailbox = own.suite(kMailbox);
      const std::string mine = "child" + std::to_string(c);
      for (int i = 1; i <= kRounds; ++i) {
        if (!mailbox.trySet(mine, std::int64_t{i})) return 1;
        // update reads, applies increment and writes under the lock; stored means the value
        // reached the file.
        if (mailbox.update("shared", increment) != WriteResult::stored) return 2;
      }
      return 0;
    }));
  }
  for (pid_t pid : children) EXPECT_EQ(waitFor(pid), 0);

  auto& mailbox = parent.suite(kMailbox);
  // Each child's own key must end at its last round, 200.
  for (int c = 0; c < kChildren; ++c) EXPECT_EQ(mailbox.integer("child" + std::to_string(c)), kRounds) << c;
  EXPECT_EQ(mailbox.integer("shared"), kChildren * kRounds);
}

// The one-line writer the README gives other programs, run for real by a shell in another process.
const std::string kReadmeMailboxWriter =
    R"(f="${XDG_CONFIG_HOME:-$HOME/.config}/orvane/com.orvane.shortcuts.json"; mkdir -p -m 700 "${f%/*}" && )"
    R"(flock "$f.lock" sh -c 't=$(mktemp "$1.tmp.XXXXXX") && { cat "$1" 2>/dev/null; echo; } | )"
    R"(jq -s "(.[0] // {}) + {\"orvane_state\": \"enable\"}" > "$t" && mv "$t" "$1" || { rm -f "$t"; exit 1; }' sh "$f")";

// Runs a shell script in another process with XDG_CONFIG_HOME set; its exit status.
int runShell(const std::string& script, const fs::path& configHome) {
  // The child sets XDG_CONFIG_HOME only in its own environment, then replaces itself with sh. 127
  // is returned only if execl fails, matching the shell's code for a command it cannot run.
  return waitFor(spawn([&] {
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    return 127;
  }));
}

TEST_F(JsonFilePreferencesTest, TheReadmesMailboxWriterAndThisProcessLoseNoUpdate) {
  // ORVANE_SOURCE_DIR comes from the build. The test fails if the README line and
  // kReadmeMailboxWriter drift apart.
  std::ifstream readme(ORVANE_SOURCE_DIR "/README.md");
  const std::string text((std::istreambuf_iterator<char>(readme)), {});
  // Surrounding newlines require the snippet to stand as a whole line of its own.
  ASSERT_NE(text.find("\n" + kReadmeMailboxWriter + "\n"), std::string::npos) << "the README shows this line";

  JsonFilePreferencesSuites suites(folder_);
  auto& mailbox = suites.suite(kMailbox);
  ASSERT_TRUE(mailbox.trySet("mine", "kept"));
  // XDG_CONFIG_HOME is root_/config, so the script's path resolves to this test's mailbox file.
  ASSERT_EQ(runShell(kReadmeMailboxWriter, root_ / "config"), 0);
  // The jq merge keeps existing keys, so "mine" written by this process survives next to the
  // script's value.
  EXPECT_EQ(mailbox.string("orvane_state"), "enable");
  EXPECT_EQ(mailbox.string("mine"), "kept");

  // The same line counting instead of writing "enable", while this process counts too.
  constexpr int kRounds = 150;
  std::string counting = kReadmeMailboxWriter;
  const std::string setEnable = R"({\"orvane_state\": \"enable\"})";
  ASSERT_NE(counting.find(setEnable), std::string::npos);
  // The merge is swapped for a counter. .[0] is the current file as slurped by jq, and `// 0`
  // supplies 0 when count is absent.
  counting.replace(counting.find(setEnable), setEnable.size(), R"({\"count\": ((.[0].count // 0) + 1)})");
  // The shell loop runs in a forked child while this process increments concurrently; both do 150
  // rounds, so 300 is expected.
  const pid_t other = spawn([&] {
    const std::string loop = "i=0; while [ $i -lt " + std::to_string(kRounds) + " ]; do " + counting +
                             " || exit 1; i=$((i+1)); done";
    return runShell(loop, root_ / "config");
  });
  // lastError is streamed so a failed round shows its reason.
  for (int i = 0; i < kRounds; ++i) ASSERT_EQ(mailbox.update("count", increment), WriteResult::stored) << mailbox.lastError();
  ASSERT_EQ(waitFor(other), 0);
  EXPECT_EQ(mailbox.integer("count"), 2 * kRounds);
  EXPECT_EQ(mailbox.string("mine"), "kept");
  // Neither the script's mktemp files nor the store's temporaries may remain.
  std::vector<fs::path> left(fs::directory_iterator(folder_), fs::directory_iterator{});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<fs::path>{folder_ / "com.orvane.shortcuts.json",
                                         folder_ / "com.orvane.shortcuts.json.lock"}));
}

TEST_F(JsonFilePreferencesTest, TemporariesOfKilledWritersGoWhenTheSuiteIsFirstLoaded) {
  fs::create_directories(folder_);
  writeText(standardFile(), R"({"k": 1})");
  writeText(folder_ / "com.quillmoss.orvane.json.lock", "");
  // Leftover temporaries carry the six-character suffix that mktemp-style names get; these are to
  // be deleted.
  const std::vector<std::string> leftovers = {"com.quillmoss.orvane.json.tmp.Ab12Cd", "com.quillmoss.orvane.json.tmp.zzzzzz"};
  // Another suite's temporary, the lock, a kept copy and look-alikes stay.
  const std::vector<std::string> others = {"com.orvane.shortcuts.json.tmp.Ab12Cd", "com.quillmoss.orvane.json.lock",
                                           "com.quillmoss.orvane.json.corrupt", "com.quillmoss.orvane.json.tmp.x",
                                           "com.quillmoss.orvane.json"};
  // Half-written JSON, as a killed writer would leave it.
  for (const auto& name : leftovers) writeText(folder_ / name, "{\"half\":");
  for (const auto& name : others) {
    // Skips names already written, so the real suite file keeps its content and the lock stays
    // empty.
    if (!fs::exists(folder_ / name)) writeText(folder_ / name, "keep");
  }

  // While another writer holds the lock its temporary may be a write going on: left alone.
  const int held = ::open((folder_ / "com.quillmoss.orvane.json.lock").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Reading still works while the lock is held, but the leftovers must survive because their write
  // may still be going on.
  EXPECT_EQ(JsonFilePreferencesSuites(folder_).standard().integer("k"), 1);
  for (const auto& name : leftovers) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
  ::close(held);

  // With the lock free, the first load of a new instance removes the leftovers.
  EXPECT_EQ(JsonFilePreferencesSuites(folder_).standard().integer("k"), 1);
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(folder_ / name)) << name;
  // A look-alike with a short suffix, another suite's temporary, the lock and the .corrupt copy
  // are all kept.
  for (const auto& name : others) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
}

// Two instances over one folder and two threads on the same instance must total 300; a lost
// increment shows as less.
TEST_F(JsonFilePreferencesTest, ThreadsAndSeveralInstancesInOneProcessShareTheLock) {
  constexpr int kRounds = 100;
  JsonFilePreferencesSuites first(folder_);
  JsonFilePreferencesSuites second(folder_);
  auto work = [&](JsonFilePreferences& prefs) {
    for (int i = 0; i < kRounds; ++i) {
      prefs.update("n", increment);
      (void)prefs.snapshot();
    }
  };
  std::thread a(work, std::ref(first.standard()));
  std::thread b(work, std::ref(first.standard()));
  std::thread c(work, std::ref(second.standard()));
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(second.standard().integer("n"), 3 * kRounds);
}

TEST_F(JsonFilePreferencesTest, UpdateSeesTheStoredValueAndCanRemoveIt) {
  JsonFilePreferencesSuites suites(folder_);
  auto& prefs = suites.standard();
  // Removing what is not there writes nothing.
  EXPECT_EQ(prefs.update("k",
                         [](std::optional<PrefValue> v) {
                           // A missing key reaches the callback as nullopt; returning nullopt asks
                           // for removal.
                           EXPECT_EQ(v, std::nullopt);
                           return std::nullopt;
                         }),
            WriteResult::stored);
  // Removing a key that is not there changes nothing and creates no file.
  EXPECT_FALSE(fs::exists(standardFile()));

  prefs.set("k", "first");
  EXPECT_EQ(prefs.update("k",
                         [](std::optional<PrefValue> v) {
                           // The callback sees the stored value, and returning nullopt removes it.
                           EXPECT_EQ(v, PrefValue{std::string("first")});
                           return std::nullopt;
                         }),
            WriteResult::stored);
  EXPECT_EQ(prefs.snapshot().size(), 0u);
}

TEST_F(JsonFilePreferencesTest, ADamagedFileReadsEmptyAndIsKeptAsACopyWhenReplaced) {
  // Nesting past 64 levels counts as damage: writing such an entry back would overflow the stack.
  const std::string deep = "{\"k\": 1, \"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Cases: a truncated object, an array and a string at top level, invalid UTF-8, and over-deep
  // nesting.
  for (const std::string& damaged : {std::string("{\"k\": 1,"), std::string("[1, 2]"), std::string("\"text\""),
                                     std::string("\xFF\xFE garbage"), deep}) {
    SCOPED_TRACE(damaged.substr(0, 20));
    // A fresh folder for each case keeps the previous case's .corrupt copy from being compared.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    writeText(standardFile(), damaged);

    JsonFilePreferencesSuites suites(folder_);
    EXPECT_EQ(suites.standard().snapshot().size(), 0u);
    EXPECT_EQ(readText(standardFile()), damaged);  // reading leaves it alone

    ASSERT_TRUE(suites.standard().trySet("k", 2));
    // The first write moves the damaged content aside to .corrupt before replacing the file.
    EXPECT_EQ(readText(folder_ / "com.quillmoss.orvane.json.corrupt"), damaged);
    EXPECT_EQ(suites.standard().integer("k"), 2);
    // The rewritten file holds only the new key; nothing from the damaged content is carried over.
    EXPECT_EQ(JsonFilePreferencesSuites(folder_).standard().snapshot().size(), 1u);
  }
}

TEST_F(JsonFilePreferencesTest, EntriesItCannotReadAreSkippedButKeptByWrites) {
  fs::create_directories(folder_);
  const std::string original =
      R"({"list": [1, 2], "nothing": null, "bad data": {"$data": "!!"}, "tagged": {"$other": "x"},
          "big": 18446744073709551615, "ok": 3})";
  writeText(standardFile(), original);

  JsonFilePreferencesSuites suites(folder_);
  const auto seen = suites.standard().snapshot();
  // Only "ok" and "big" are readable. The array, null, bad data and unknown tag are hidden from
  // reads.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.at("ok"), PrefValue{std::int64_t{3}});
  // 18446744073709551615 is above the int64 maximum, so it is read as a double instead of being
  // dropped.
  EXPECT_EQ(seen.at("big"), PrefValue{18446744073709551615.0});

  ASSERT_TRUE(suites.standard().trySet("new", true));
  auto expected = nlohmann::json::parse(original);
  expected["new"] = true;
  // A write keeps the unreadable entries unchanged. Comparing parsed JSON ignores formatting
  // differences.
  EXPECT_EQ(nlohmann::json::parse(readText(standardFile())), expected);
  // The file parsed as an object, so no .corrupt copy is made for entries it merely cannot read.
  EXPECT_FALSE(fs::exists(folder_ / "com.quillmoss.orvane.json.corrupt"));
}

TEST_F(JsonFilePreferencesTest, AWriteThatCannotBeDoneFailsWithAReasonAndClobbersNothing) {
  // The suite file is a folder: it cannot be read, so it must not be replaced.
  fs::create_directories(standardFile());
  JsonFilePreferencesSuites suites(folder_);
  EXPECT_FALSE(suites.standard().trySet("k", 1));
  // The failure reason names the path that could not be written.
  EXPECT_NE(suites.standard().lastError().find(standardFile().string()), std::string::npos);
  EXPECT_TRUE(fs::is_directory(standardFile()));
  EXPECT_EQ(suites.standard().object("k"), std::nullopt);

  // The folder is a file.
  fs::create_directories(root_ / "plain");
  writeText(root_ / "plain" / "orvane", "x");
  // The suites' folder path names a regular file, so the folder cannot be created.
  JsonFilePreferencesSuites blocked(root_ / "plain" / "orvane");
  blocked.standard().set("k", 1);
  // set returns nothing, so its failure is seen only through lastError.
  EXPECT_NE(blocked.standard().lastError(), "");
  EXPECT_EQ(readText(root_ / "plain" / "orvane"), "x");

  // A later success clears the reason.
  auto& mailbox = suites.suite(kMailbox);
  // A successful trySet leaves lastError empty.
  EXPECT_TRUE(mailbox.trySet("k", 1));
  EXPECT_EQ(mailbox.lastError(), "");
}

// ---- Another program holding a suite's lock while this one runs its main loop --------------------

// Runs the loop until `done` holds; false when it does not within the limit (a bound on a hang).
bool runUntil(HostMainLoop& loop, const std::function<bool()>& done) {
  // 30s only bounds a hang; a healthy run ends as soon as done holds.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Polls done every millisecond and quits the loop once it holds or the deadline passes.
  auto poll = loop.scheduleRepeating(1ms, orvane::platform::RunLoopMode::Common, [&](orvane::platform::Timer& timer) {
    if (done() || std::chrono::steady_clock::now() >= deadline) {
      timer.invalidate();
      loop.quit();
    }
  });
  // Skips running the loop when done already holds.
  if (!done()) loop.run();
  // Invalidated before return because the timer's callback captures done and deadline by
  // reference.
  poll->invalidate();
  return done();
}

class LockedSuiteTest : public JsonFilePreferencesTest {
 protected:
  using Report = std::pair<std::string, bool>;

  void SetUp() override {
    JsonFilePreferencesTest::SetUp();
    // With a main loop given, writes that find the lock taken are queued and flushed from the
    // loop; notices go to report.
    suites_ = std::make_unique<JsonFilePreferencesSuites>(
        folder_, orvane::platform::host::PreferenceWriting{
                     .main = &loop_, .report = [this](std::string_view line, bool isError) {
                       reports_.emplace_back(line, isError);
                     }});
  }
  void TearDown() override {
    // suites_ is destroyed first, because its teardown may still write, while the folder still
    // exists.
    suites_.reset();
    JsonFilePreferencesTest::TearDown();
  }

  fs::path mailboxFile() const { return folder_ / "com.orvane.shortcuts.json"; }
  nlohmann::json storedMailbox() const { return nlohmann::json::parse(readText(mailboxFile())); }
  JsonFilePreferences& mailbox() { return suites_->suite(kMailbox); }
  // Runs the loop until the mailbox's queue drains; false if it does not drain within runUntil's
  // bound.
  bool writesLand() {
    return runUntil(loop_, [&] { return mailbox().pendingWrites() == 0; });
  }

  // The notice, not an error, expected once per suite when a write first finds the lock taken.
  static inline const Report kLockHeld{
      "preferences: another program holds com.orvane.shortcuts.json.lock; writes to com.orvane.shortcuts.json wait "
      "until it lets go",
      false};

  HostMainLoop loop_;
  std::vector<Report> reports_;
  std::unique_ptr<JsonFilePreferencesSuites> suites_;
};

TEST_F(LockedSuiteTest, WritesThatFindTheLockTakenReturnAtOnceAreReadAndLandInOrderOnceItIsFree) {
  ASSERT_TRUE(mailbox().trySet("kept", "old"));
  ASSERT_TRUE(mailbox().trySet("gone", 1));
  const std::string before = readText(mailboxFile());
  {
    // Holds the mailbox's lock, so every write below is queued instead of written.
    SuiteLockHolder holder(mailboxFile());
    mailbox().set("a", 1);
    EXPECT_EQ(mailbox().update("a", increment), WriteResult::pending);  // decides on the 1 before it
    mailbox().remove("gone");
    // trySet reports success once the write is queued.
    EXPECT_TRUE(mailbox().trySet("b", "x"));
    // Four queued operations: set a, update a, remove gone and set b.
    EXPECT_EQ(mailbox().pendingWrites(), 4u);

    const std::map<std::string, PrefValue> expected{
        {"kept", std::string("old")}, {"a", std::int64_t{2}}, {"b", std::string("x")}};
    // Reads replay the queue onto the file's contents: a is 1 then incremented to 2, and gone is
    // removed.
    EXPECT_EQ(mailbox().snapshot(), expected);
    EXPECT_EQ(mailbox().integer("a"), 2);
    EXPECT_EQ(mailbox().object("gone"), std::nullopt);
    EXPECT_EQ(mailbox().lastError(), "");
    // Only this process sees them yet; a reader takes no lock either.
    EXPECT_EQ(readText(mailboxFile()), before);
    EXPECT_EQ(JsonFilePreferencesSuites(folder_).suite(kMailbox).integer("gone"), 1);
    EXPECT_EQ(reports_, std::vector<Report>{kLockHeld});
    EXPECT_TRUE(holder.release()) << "a write waited for the lock";
  }
  // Once the lock is free the loop writes the queue in order, giving the same result the reads
  // showed.
  ASSERT_TRUE(writesLand());
  EXPECT_EQ(storedMailbox(), nlohmann::json({{"kept", "old"}, {"a", 2}, {"b", "x"}}));

  // Said once per suite.
  {
    SuiteLockHolder holder(mailboxFile());
    // A second hold on the same suite queues again but adds no second notice.
    mailbox().set("c", 3);
    EXPECT_TRUE(holder.release());
  }
  ASSERT_TRUE(writesLand());
  EXPECT_EQ(storedMailbox().value("c", 0), 3);
  EXPECT_EQ(reports_, std::vector<Report>{kLockHeld});
}

TEST_F(LockedSuiteTest, APendingRemovalBoundToAVersionDecidesOnTheFileItFindsWhenItRuns) {
  struct Case {
    const char* name;
    std::optional<std::string> holderWrites;  // the lock's holder writes the suite before letting go
    std::optional<std::string> left;
  };
  const Case cases[] = {
      {"unchanged", std::nullopt, std::nullopt},
      {"another command written meanwhile", R"({"orvane_state": "disable"})", "disable"},
      {"the same command written again", R"({"orvane_state": "enable"})", "enable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(mailbox().trySet("orvane_state", "enable"));
    // The stamp names the file version just written; the removal below applies only if the file is
    // still that version.
    const auto stamp = mailbox().changeStamp();
    ASSERT_TRUE(stamp);
    SuiteLockHolder holder(mailboxFile(), c.holderWrites);
    // False because the removal is queued behind the held lock rather than done.
    EXPECT_FALSE(mailbox().removeIfUnchanged("orvane_state", PrefValue{std::string("enable")}, stamp));
    EXPECT_EQ(mailbox().object("orvane_state"), std::nullopt);  // reads see it removed already
    EXPECT_TRUE(holder.release());
    ASSERT_TRUE(writesLand());
    // Unchanged: the removal applies. If the holder rewrote the file, even with the same value,
    // the stamp no longer matches and the holder's value stays.
    EXPECT_EQ(mailbox().exactString("orvane_state"), c.left);
    EXPECT_EQ(JsonFilePreferencesSuites(folder_).suite(kMailbox).exactString("orvane_state"), c.left);
  }
}

// While the lock stays taken, a removal bound to a version no longer hides what is written
// after it, the same value included; nor does it stay in the queue.
TEST_F(LockedSuiteTest, AValueWrittenAfterAPendingRemovalIsSeenWhileTheLockIsHeld) {
  ASSERT_TRUE(mailbox().trySet("orvane_state", "enable"));
  SuiteLockHolder holder(mailboxFile());
  for (const char* value : {"enable", "disable", "enable"}) {
    SCOPED_TRACE(value);
    // The holder rewrites the file while keeping the lock; the stamp read next names that version.
    ASSERT_TRUE(holder.write(nlohmann::json({{"orvane_state", value}}).dump()));
    const auto stamp = mailbox().changeStamp();
    EXPECT_EQ(mailbox().exactString("orvane_state"), value);
    EXPECT_FALSE(mailbox().removeIfUnchanged("orvane_state", PrefValue{std::string(value)}, stamp));
    EXPECT_EQ(mailbox().object("orvane_state"), std::nullopt);
    // Each new version supersedes the previous removal, so the queue stays at one entry.
    EXPECT_EQ(mailbox().pendingWrites(), 1u);
  }
  EXPECT_TRUE(holder.release());
  ASSERT_TRUE(writesLand());
  // The last removal matches the last version written, so it applies and the file is left empty.
  EXPECT_EQ(storedMailbox(), nlohmann::json::object());
}

TEST_F(LockedSuiteTest, AtTheEndPendingWritesWaitUpToTheirLimitThenAreDroppedAndNamed) {
  ASSERT_TRUE(mailbox().trySet("kept", 1));
  {
    SuiteLockHolder holder(mailboxFile());
    mailbox().set("a", 1);
    mailbox().remove("kept");
    // The standard suite has its own lock, which is free, so this write goes straight to the file.
    suites_->standard().set("free", true);  // its lock is free: written at once
    // With only 10ms and the lock still held, both queued writes are dropped; each is named as
    // file then operation.
    EXPECT_EQ(suites_->finishPendingWrites(std::chrono::steady_clock::now() + 10ms),
              (std::vector<std::string>{"com.orvane.shortcuts.json: set a",
                                        "com.orvane.shortcuts.json: remove kept"}));
    EXPECT_EQ(mailbox().pendingWrites(), 0u);
    // Once the queue is dropped, reads show the file again, so "kept" is back.
    EXPECT_EQ(mailbox().integer("kept"), 1);  // reads show the file again
    // The drop is reported as an error listing every dropped write in order.
    EXPECT_EQ(reports_, (std::vector<Report>{kLockHeld,
                                             {"preferences: not written to com.orvane.shortcuts.json (another "
                                              "program still holds its lock): set a, remove kept",
                                              true}}));
    EXPECT_TRUE(holder.release());
  }
  EXPECT_EQ(storedMailbox(), nlohmann::json({{"kept", 1}}));
  EXPECT_TRUE(JsonFilePreferencesSuites(folder_).standard().boolValue("free"));

  // Let go within the limit, the writes land.
  SuiteLockHolder holder(mailboxFile());
  mailbox().set("a", 2);
  bool released = false;
  // Releasing from another thread while finishPendingWrites waits shows the wait ends once the
  // lock is free.
  std::thread letGo([&] { released = holder.release(); });
  // The limit only bounds a hang.
  EXPECT_EQ(suites_->finishPendingWrites(std::chrono::steady_clock::now() + 30s), std::vector<std::string>{});
  letGo.join();
  EXPECT_TRUE(released);
  EXPECT_EQ(storedMailbox(), nlohmann::json({{"kept", 1}, {"a", 2}}));
}

// The program's end on virtual time: waiting for a lock lets the time pass at once.
class VirtualEnd final : public ExitDeadline {
 public:
  Clock::time_point now() const override { return now_; }
  void sleepFor(Clock::duration duration) const override { now_ += duration; }

 private:
  // mutable because sleepFor is const yet must move the clock.
  mutable Clock::time_point now_{};
};

// Three suites held by other programs: the writes pending at the end and those the teardown
// makes share one bound, and every one dropped is named.
TEST_F(LockedSuiteTest, TheEndWaitsWithinOneBoundForEverySuiteTeardownIncluded) {
  VirtualEnd end;
  std::vector<Report> reports;
  auto suites = std::make_unique<JsonFilePreferencesSuites>(
      folder_,
      orvane::platform::host::PreferenceWriting{
          .main = &loop_,
          .report = [&](std::string_view line, bool isError) { reports.emplace_back(line, isError); },
          .exit = &end});
  // The standard suite plus two others, each with its lock held below.
  const std::vector<std::string> names{std::string(JsonFilePreferencesSuites::kApplicationIdentifier), "one",
                                       "two"};
  std::vector<std::unique_ptr<SuiteLockHolder>> holders;
  for (const auto& name : names) {
    holders.push_back(std::make_unique<SuiteLockHolder>(folder_ / (name + ".json")));
    suites->suite(name).set("before", 1);
  }
  // begun marks where the end starts, so the check below measures the whole end, teardown
  // included.
  end.begin();
  const auto begun = end.now();
  // One "set before" is dropped per suite: 3.
  EXPECT_EQ(suites->finishPendingWrites().size(), 3u);
  for (const auto& name : names) suites->suite(name).set("teardown", 2);
  // Destroying the suites attempts the "set teardown" writes, which wait within the same bound.
  suites.reset();
  // Both rounds of waiting together stay within ExitDeadline::kLimit.
  EXPECT_LE(end.now() - begun, ExitDeadline::kLimit);

  std::vector<Report> dropped;
  for (const auto& [line, isError] : reports) {
    if (isError) dropped.emplace_back(line, isError);
  }
  std::vector<Report> expected;
  // Expected order: every suite's "set before" first, then every suite's "set teardown".
  for (const char* write : {"set before", "set teardown"}) {
    for (const auto& name : names) {
      expected.emplace_back(
          "preferences: not written to " + name + ".json (another program still holds its lock): " + write,
          true);
    }
  }
  EXPECT_EQ(dropped, expected);
  for (auto& holder : holders) EXPECT_TRUE(holder->release());
}

// A writer that keeps the lock cannot make the queue, or every read that replays it, grow
// without end.
TEST_F(LockedSuiteTest, PlainWritesOfAKeyReplaceEachOtherAndTheQueueIsBounded) {
  SuiteLockHolder holder(mailboxFile());
  // Plain sets of one key replace each other in the queue, so 5000 sets leave one entry.
  for (int i = 0; i < 5000; ++i) mailbox().set("same", i);
  EXPECT_EQ(mailbox().pendingWrites(), 1u);
  EXPECT_EQ(mailbox().integer("same"), 4999);
  mailbox().set("counted", 1);
  // Updates are not merged: set counted plus two updates take three entries and read back as 3.
  EXPECT_EQ(mailbox().update("counted", increment), WriteResult::pending);
  EXPECT_EQ(mailbox().update("counted", increment), WriteResult::pending);
  EXPECT_EQ(mailbox().integer("counted"), 3);
  mailbox().remove("same");
  // The remove replaces the queued set of "same", so the count stays at 4.
  EXPECT_EQ(mailbox().pendingWrites(), 4u);
  EXPECT_EQ(mailbox().object("same"), std::nullopt);

  constexpr std::size_t kMax = JsonFilePreferences::kMaxPendingWrites;
  // Fills the queue to kMax with distinct keys, starting after the four entries already there.
  for (std::size_t i = mailbox().pendingWrites(); i < kMax; ++i) mailbox().set("key " + std::to_string(i), 1);
  EXPECT_EQ(mailbox().pendingWrites(), kMax);
  // A write of a new key beyond kMax is refused, with an error report naming it.
  EXPECT_FALSE(mailbox().trySet("one too many", 1));
  EXPECT_NE(mailbox().lastError(), "");
  EXPECT_EQ(reports_.back(),
            Report("preferences: not written to com.orvane.shortcuts.json (" + std::to_string(kMax) +
                       " writes already wait for its lock): set one too many",
                   true));
  // Replacing a key already waiting needs no new entry, so it is accepted at the limit.
  EXPECT_TRUE(mailbox().trySet("key 10", "again"));  // one that waits already is replaced
  EXPECT_TRUE(holder.release());
  ASSERT_TRUE(writesLand());
  const auto stored = storedMailbox();
  // Worked count: the keys from 4 to kMax-1 make kMax-4 entries, plus "counted", gives kMax-3.
  EXPECT_EQ(stored.size(), kMax - 3);  // the keys and "counted" ("same" removed)
  EXPECT_EQ(stored.value("counted", 0), 3);
  EXPECT_EQ(stored.value("key 10", ""), "again");
  EXPECT_FALSE(stored.contains("one too many"));
}

TEST_F(LockedSuiteTest, APendingWriteThatFailsWhenItRunsIsReported) {
  ASSERT_TRUE(mailbox().trySet("kept", 1));
  SuiteLockHolder holder(mailboxFile());
  mailbox().set("a", 1);
  // What stands at the suite's path when the write runs cannot be read: it must not be replaced.
  fs::remove(mailboxFile());
  fs::create_directory(mailboxFile());
  EXPECT_TRUE(holder.release());
  ASSERT_TRUE(writesLand());
  EXPECT_TRUE(fs::is_directory(mailboxFile()));
  // The first report is the lock notice; the second is the failure.
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].first, "preferences: not written to com.orvane.shortcuts.json (not a file: " +
                                   mailboxFile().string() + "): set a");
  EXPECT_TRUE(reports_[1].second);
  // The failure of a queued write also shows in lastError.
  EXPECT_NE(mailbox().lastError(), "");
}

TEST(JsonFilePreferencesSuitesFolder, ComesFromXdgConfigHomeOrTheHomeFolder) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<fs::path> expected;
  };
  // A relative or empty XDG_CONFIG_HOME is ignored in favor of HOME/.config. With HOME empty or
  // unset there is no folder.
  const std::vector<Case> cases = {
      {{{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/home/u"}}, fs::path("/x/cfg/orvane")},
      {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/orvane")},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/orvane")},
      {{{"HOME", "/home/u"}}, fs::path("/home/u/.config/orvane")},
      {{{"HOME", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The environment lookup is injected, so each case controls exactly which variables exist.
    const auto folder = JsonFilePreferencesSuites::defaultPreferencesFolder(
        [&](std::string_view name) -> std::optional<std::string> {
          auto it = c.env.find(std::string(name));
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(folder, c.expected);
  }
}

}  // namespace

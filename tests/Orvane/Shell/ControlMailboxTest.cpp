/*
 * Tests ControlMailbox, which polls a preferences suite once a second for a word under kStateKey.
 * It acts only on exactly enable or disable, logs every text it finds, and removes it with a
 * guarded update so a command written meanwhile survives. HookedSuite wraps the suite so a test
 * can run code, or fail the write, inside that update, between the read and the removal.
 * ControlMailboxTest uses the simulated preferences. ControlMailboxFileTest uses JSON files
 * written by a separate writer process and locked by SuiteLockHolder. Both share MailboxTest's
 * run-once check.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "../EngineFixture.h"
#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Shell/ControlMailbox.h"
#include "Platform/Host/JsonFilePreferences.h"
#include "support/SuiteLockHolder.h"
#include "support/TemporaryFolder.h"

// Handed to posix_spawn so the writer runs with this process's environment.
extern char** environ;

namespace orvane::testing {
namespace {

namespace names = notification_names;
using platform::PrefValue;

// A suite that runs a hook inside update(), before the backing store's own read-modify-write:
// exactly between the mailbox's read and its guarded remove.
class HookedSuite final : public platform::Preferences {
 public:
  explicit HookedSuite(platform::Preferences& inner) : inner_(inner) {}
  // Reads and plain writes pass straight through; only the two update calls run the hook.
  std::optional<PrefValue> object(std::string_view key) const override { return inner_.object(key); }
  void set(std::string_view key, PrefValue value) override { inner_.set(key, std::move(value)); }
  void remove(std::string_view key) override { inner_.remove(key); }
  std::map<std::string, PrefValue> snapshot() const override { return inner_.snapshot(); }
  WriteResult update(std::string_view key, const Change& change) override {
    if (!beforeTheWrite()) return WriteResult::failed;
    return inner_.update(key, change);
  }
  WriteResult updateIfUnchangedSince(std::string_view stamp, std::string_view key,
                                     const Change& change) override {
    if (!beforeTheWrite()) return WriteResult::failed;
    return inner_.updateIfUnchangedSince(stamp, key, change);
  }
  std::optional<std::string> changeStamp() const override { return inner_.changeStamp(); }
  using platform::Preferences::set;
  // beforeTheWrite clears it before calling it, so it fires for one update only and cannot run
  // again if the hook itself leads to an update.
  std::function<void()> beforeUpdate;
  // Stays set until a test clears it, and every update fails meanwhile.
  bool failUpdates = false;

 private:
  // False for a full disk: nothing changes.
  bool beforeTheWrite() {
    if (auto hook = std::exchange(beforeUpdate, nullptr)) hook();
    return !failUpdates;
  }

  platform::Preferences& inner_;
};

class HookedSuites final : public platform::PreferencesSuites {
 public:
  // inner_ is declared before mailbox, so it is already set when mailbox is built from the inner
  // suite.
  explicit HookedSuites(platform::PreferencesSuites& inner) : inner_(inner), mailbox(inner.suite(ControlMailbox::kSuiteName)) {}
  platform::Preferences& standard() override { return inner_.standard(); }
  platform::Preferences& suite(std::string_view name) override {
    // Only the mailbox's suite name is redirected to the hooked wrapper; every other name goes to
    // the inner suites.
    return name == ControlMailbox::kSuiteName ? mailbox : inner_.suite(name);
  }

 private:
  platform::PreferencesSuites& inner_;

 public:
  HookedSuite mailbox;
};

// What both mailbox fixtures share.
class MailboxTest : public EngineTest {
 protected:
  // A command whose removal fails runs once; the same word written again is a new command.
  void expectRunsOnceWhenItCannotBeRemoved(HookedSuite& suite, ControlMailbox& mailbox) {
    mailbox.start();
    for (const std::string_view word : {"disable", "enable"}) {
      SCOPED_TRACE(word);
      const bool enable = word == "enable";
      // Puts the engine in the opposite state so the command's effect shows.
      if (enable) engine->stopOrvane(); else engine->requestEnable(false);
      const std::size_t linesBefore = linesStartingWith("shortcut").size();
      // Every removal now fails, so the command is still in the suite after it runs.
      suite.failUpdates = true;
      suite.set(ControlMailbox::kStateKey, std::string(word));
      mac->advance(std::chrono::seconds(1));
      EXPECT_EQ(engine->wantsOrvaneEnabled(), enable);
      // The user changes their mind; the command still waiting in the suite must not undo it.
      if (enable) engine->stopOrvane(); else engine->requestEnable(false);
      mac->advance(std::chrono::seconds(5));
      EXPECT_EQ(engine->wantsOrvaneEnabled(), !enable);
      // Exactly one new log line, though the word stayed through five more polls, means it was
      // acted on once.
      EXPECT_EQ(linesStartingWith("shortcut").size(), linesBefore + 1);
      EXPECT_EQ(suite.exactString(ControlMailbox::kStateKey), word);

      // Written anew (the suite is replaced), it is a new command; once the disk has room it goes.
      suite.failUpdates = false;
      // The different value written in between makes the word count as newly written.
      suite.set(ControlMailbox::kStateKey, "something else");
      suite.set(ControlMailbox::kStateKey, std::string(word));
      mac->advance(std::chrono::seconds(1));
      EXPECT_EQ(engine->wantsOrvaneEnabled(), enable);
      EXPECT_EQ(linesStartingWith("shortcut").size(), linesBefore + 2);
      EXPECT_FALSE(suite.object(ControlMailbox::kStateKey).has_value());
    }
  }
};

class ControlMailboxTest : public MailboxTest {
 protected:
  void write(PrefValue value) { suites.mailbox.set(ControlMailbox::kStateKey, std::move(value)); }
  std::optional<PrefValue> stored() const { return suites.mailbox.object(ControlMailbox::kStateKey); }
  std::vector<std::string> shortcutLines() const { return linesStartingWith("shortcut"); }

  HookedSuites suites{mac->preferences()};
  // Declared after suites, so the suites it refers to exist when it is built.
  ControlMailbox mailbox{mac->loop(), suites, *engine};
};

TEST_F(ControlMailboxTest, EnableRequestsTheBoostAndRegistersTheObservers) {
  mailbox.start();
  write(std::string("enable"));
  mac->advance(std::chrono::milliseconds(999));
  EXPECT_TRUE(stored().has_value());  // the first poll comes a second after the start
  mac->advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  // Enabling through the mailbox registers one stopOrvane observer; no observer is registered when
  // nothing is enabled.
  EXPECT_EQ(mac->center().observationCount(names::stopOrvane), 1u);
  EXPECT_EQ(shortcutLines(), (std::vector<std::string>{"shortcut enable"}));
  EXPECT_FALSE(stored().has_value());

  write(std::string("disable"));
  mac->advance(std::chrono::seconds(1));
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(shortcutLines(), (std::vector<std::string>{"shortcut enable", "shortcut disable"}));
  EXPECT_FALSE(stored().has_value());
}

TEST_F(ControlMailboxTest, OtherTextsAreLoggedAndRemovedOnly) {
  // Matching is exact: other case, empty text and a trailing space all miss. Each is still logged
  // and removed.
  for (const char* text : {"Enable", "DISABLE", "", "enable "}) {
    write(std::string(text));
    // Runs one poll at once, with no start() and no clock.
    mailbox.pollShortcutSuite();
    EXPECT_FALSE(stored().has_value()) << text;
  }
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(mac->center().observationCount(names::stopOrvane), 0u);
  EXPECT_EQ(shortcutLines(), (std::vector<std::string>{"shortcut Enable", "shortcut DISABLE", "shortcut ", "shortcut enable "}));
}

TEST_F(ControlMailboxTest, ValuesThatAreNotTextsStayAndAreIgnored) {
  // Values that are not text are neither logged nor removed.
  for (const PrefValue& value : {PrefValue{std::int64_t{1}}, PrefValue{true}, PrefValue{2.5}, PrefValue{platform::Bytes{1, 2}}}) {
    write(value);
    mailbox.pollShortcutSuite();
    EXPECT_EQ(stored(), value);
  }
  EXPECT_TRUE(shortcutLines().empty());
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
}

TEST_F(ControlMailboxTest, CommandWrittenBetweenReadAndRemoveIsKept) {
  write(std::string("enable"));
  // The hook writes disable inside the removal, after enable was read. The guarded removal then
  // leaves disable in place.
  suites.mailbox.beforeUpdate = [this] { suites.mailbox.set(ControlMailbox::kStateKey, std::string("disable")); };
  mailbox.pollShortcutSuite();
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(stored(), PrefValue{std::string("disable")});
  // The next poll acts on it.
  mailbox.pollShortcutSuite();
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_FALSE(stored().has_value());
  EXPECT_EQ(shortcutLines(), (std::vector<std::string>{"shortcut enable", "shortcut disable"}));
}

TEST_F(ControlMailboxTest, ACommandThatCannotBeRemovedRunsOnce) {
  expectRunsOnceWhenItCannotBeRemoved(suites.mailbox, mailbox);
}

TEST_F(ControlMailboxTest, HostileValueIsEscapedAndCut) {
  // A newline, a carriage return and an escape sequence try to forge a separate log entry. Eighty
  // more characters push the value past the length limit.
  const std::string forged = "x\n2025-03-01 14:07:09.512 ERROR forged\r\x1b[31m" + std::string(80, 'y');
  write(forged);
  mailbox.pollShortcutSuite();
  const auto lines = shortcutLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "shortcut " + ControlMailbox::loggedValue(forged));
  // The control characters appear escaped right after "forged", on the same line.
  EXPECT_EQ(lines[0].find("forged\\r\\x1B[31m"), lines[0].find("forged"));
  EXPECT_TRUE(lines[0].ends_with("…"));
  // No line starts with the forged timestamp or level, so no extra line was written.
  EXPECT_TRUE(linesStartingWith("2025").empty());
  EXPECT_TRUE(linesStartingWith("ERROR").empty());
  EXPECT_FALSE(stored().has_value());
}

TEST(ControlMailboxLoggedValue, EscapesAndCuts) {
  const std::string sixtyFour(64, 'a');
  struct Case {
    std::string value;
    std::string logged;
  };
  const Case cases[] = {
      {"enable", "enable"},
      {"disable", "disable"},
      {"a\tb\\c", "a\\tb\\\\c"},
      {"\x7f\x01", "\\x7F\\x01"},
      {"\xc2\x85 \xe2\x80\xa8", "\\x85 \\u2028"},
      {"bad \xff byte", "bad \xef\xbf\xbd byte"},
      {sixtyFour, sixtyFour},
      {sixtyFour + "b", sixtyFour + "…"},
      {std::string(63, 'a') + "👍🏽" + "z", std::string(63, 'a') + "👍🏽" + "…"},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(ControlMailbox::loggedValue(c.value), c.logged) << c.value;
}

// ---- The real preference files, written by another process -----------------------------------

int runWriter(const std::filesystem::path& folder, const std::string& value) {
  // Runs the writer program with the folder, suite name, key and value, and waits for it. Returns
  // its exit status, or -1 if it could not be spawned or waited on, or did not exit normally.
  const std::string folderText = folder.string();
  std::vector<std::string> args = {ORVANE_PREFERENCE_WRITER, folderText, std::string(ControlMailbox::kSuiteName),
                                   std::string(ControlMailbox::kStateKey), value};
  std::vector<char*> argv;
  // argv needs mutable char pointers, taken from the owned strings, and a null terminator.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, ORVANE_PREFERENCE_WRITER, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ControlMailboxFileTest : public MailboxTest {
 protected:
  // The "shortcut" lines logged after the first `before` of them.
  std::vector<std::string> shortcutLinesAfter(std::size_t before) const {
    // before must not exceed the number of lines, or the iterator arithmetic runs past the end.
    const auto lines = linesStartingWith("shortcut");
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
  }

  TemporaryFolder folder;
  // As the program has them: on its main loop, so that no write waits for another program.
  platform::host::JsonFilePreferencesSuites files{folder.path(), {.main = &mac->loop(), .report = {}}};
  // Going through HookedSuites lets tests hook the file-backed mailbox suite just as they hook the
  // simulated one.
  HookedSuites suites{files};
  ControlMailbox mailbox{mac->loop(), suites, *engine};
};

TEST_F(ControlMailboxFileTest, AnotherProcessSwitchesTheBoostOn) {
  mailbox.start();
  // The value is written by another process, and it must be seen within one poll of the start.
  ASSERT_EQ(runWriter(folder.path(), "enable"), 0);
  mac->advance(std::chrono::seconds(1));
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_FALSE(files.suite(ControlMailbox::kSuiteName).object(ControlMailbox::kStateKey).has_value());
}

TEST_F(ControlMailboxFileTest, ACommandThatCannotBeRemovedRunsOnce) {
  expectRunsOnceWhenItCannotBeRemoved(suites.mailbox, mailbox);
}

TEST_F(ControlMailboxFileTest, AnotherProcessWritingBetweenReadAndRemoveLosesNothing) {
  ASSERT_EQ(runWriter(folder.path(), "enable"), 0);
  int written = -1;
  // The other process writes disable during the removal, and the guarded removal must keep it.
  suites.mailbox.beforeUpdate = [&] { written = runWriter(folder.path(), "disable"); };
  mailbox.pollShortcutSuite();
  ASSERT_EQ(written, 0);
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(files.suite(ControlMailbox::kSuiteName).exactString(ControlMailbox::kStateKey), "disable");
  mailbox.pollShortcutSuite();
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_FALSE(files.suite(ControlMailbox::kSuiteName).object(ControlMailbox::kStateKey).has_value());
}

TEST_F(ControlMailboxFileTest, ACommandWhoseRemovalWaitsForAnotherProgramsLockRunsOnce) {
  struct Case {
    const char* name;
    std::optional<std::string> holderWrites;  // the lock's holder writes the suite before letting go
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"removed once the lock is free", std::nullopt, {"shortcut enable"}},
      {"another command written meanwhile", R"({"orvane_state": "disable"})", {"shortcut enable", "shortcut disable"}},
  };
  const auto file = folder.path() / "com.orvane.shortcuts.json";
  auto& suite = files.suite(ControlMailbox::kSuiteName);
  mailbox.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t linesBefore = linesStartingWith("shortcut").size();
    auto newLines = [&] { return shortcutLinesAfter(linesBefore); };
    ASSERT_EQ(runWriter(folder.path(), "enable"), 0);
    // While the holder keeps the lock, the mailbox's removal cannot be written and waits in the
    // queue, so pendingWrites reads 1.
    SuiteLockHolder holder(file, c.holderWrites);
    mac->advance(std::chrono::seconds(1));
    EXPECT_TRUE(engine->wantsOrvaneEnabled());
    EXPECT_EQ(suite.pendingWrites(), 1u);
    // The user changes their mind; the command whose removal waits must not undo it.
    engine->stopOrvane();
    mac->advance(std::chrono::seconds(5));
    EXPECT_FALSE(engine->wantsOrvaneEnabled());
    EXPECT_EQ(newLines(), std::vector<std::string>{"shortcut enable"});

    EXPECT_TRUE(holder.release()) << "the poll waited for the lock";
    mac->advance(std::chrono::seconds(3));
    // Once the lock is free the waiting removal runs. In the second case the holder's disable was
    // already written, so a later poll acts on it, logs a second line and the engine stays off.
    EXPECT_EQ(newLines(), c.lines);
    EXPECT_FALSE(engine->wantsOrvaneEnabled());
    EXPECT_EQ(suite.pendingWrites(), 0u);
    EXPECT_FALSE(platform::host::JsonFilePreferences(file).object(ControlMailbox::kStateKey).has_value());
  }
}

// One program holds the lock and writes command after command: each is a new command, even the
// same word again, while the removal of the one before still waits.
TEST_F(ControlMailboxFileTest, EveryCommandWrittenWhileAnotherProgramHoldsTheLockRunsOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"the same word twice", {"enable", "enable"}},
      {"enable, disable, enable", {"enable", "disable", "enable"}},
  };
  const auto file = folder.path() / "com.orvane.shortcuts.json";
  auto& suite = files.suite(ControlMailbox::kSuiteName);
  mailbox.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t linesBefore = linesStartingWith("shortcut").size();
    std::vector<std::string> expected;
    SuiteLockHolder holder(file);
    for (const std::string& word : c.words) {
      SCOPED_TRACE(word);
      const bool enable = word == "enable";
      // The user has done the opposite since: only the command itself brings the state back.
      if (enable)
        engine->stopOrvane();
      else
        engine->requestEnable(false);
      // The holder writes each word itself, while the removal of the previous one still waits for
      // the lock.
      ASSERT_TRUE(holder.write(nlohmann::json({{ControlMailbox::kStateKey, word}}).dump()));
      // 2.5 s covers at least two polls.
      mac->advance(std::chrono::milliseconds(2500));
      EXPECT_EQ(engine->wantsOrvaneEnabled(), enable);
      expected.push_back("shortcut " + word);
    }
    EXPECT_EQ(shortcutLinesAfter(linesBefore), expected);
    EXPECT_TRUE(holder.release()) << "the poll waited for the lock";
    mac->advance(std::chrono::seconds(3));
    // Releasing the lock lets the waiting removals run, but nothing is acted on again.
    EXPECT_EQ(linesStartingWith("shortcut").size(), linesBefore + expected.size());
    EXPECT_EQ(suite.pendingWrites(), 0u);
    EXPECT_FALSE(platform::host::JsonFilePreferences(file).object(ControlMailbox::kStateKey).has_value());
  }
}

}  // namespace
}  // namespace orvane::testing

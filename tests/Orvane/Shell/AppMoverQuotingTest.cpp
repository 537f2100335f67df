// The privileged install's command, taken back out of its script and run by the real /bin/sh.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "Orvane/Shell/AppMover.h"
#include "Platform/Host/PosixChildProcesses.h"
#include "support/TemporaryFolder.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The text inside the script's string literal, with its escapes taken out again.
std::string shellCommandOf(const std::string& script) {
  const std::string prefix = "do shell script \"";
  const std::string suffix = "\" with administrator privileges";
  EXPECT_TRUE(script.starts_with(prefix) && script.ends_with(suffix)) << script;
  const std::string literal = script.substr(prefix.size(), script.size() - prefix.size() - suffix.size());
  std::string out;
  // A backslash keeps the next character literally, so an escaped quote becomes a quote and a
  // doubled backslash becomes one. A bare quote would end the literal early, and the check flags
  // it.
  for (std::size_t i = 0; i < literal.size(); ++i) {
    // A lone backslash at the very end has no partner, so the else branch copies it as is.
    if (literal[i] == '\\' && i + 1 < literal.size()) {
      out += literal[++i];
    } else {
      EXPECT_NE(literal[i], '"') << "an unescaped quote ends the literal early";
      out += literal[i];
    }
  }
  return out;
}

std::string read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

// Runs the command through /bin/sh -c and waits on a promise that the exit callback fulfils; the
// 20-second wait turns a hung child into a failed expectation.
int runShell(const std::string& command) {
  platform::host::PosixChildProcesses processes;
  std::promise<int> ended;
  EXPECT_TRUE(processes.run("/bin/sh", {"-c", command}, [&](std::int32_t status) { ended.set_value(status); }));
  auto result = ended.get_future();
  EXPECT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  return result.get();
}

TEST(AppMoverQuoting, NamesWithShellCharactersRoundTripThroughTheRealShell) {
  testing::TemporaryFolder temp;
  // The name mixes quotes, variable and command expansions, a backslash, a newline, a glob and a
  // semicolon. If any of them escaped its quoting, a path would change or a command would run.
  const std::string awkward = " it's \"quoted\" $HOME ${X} `touch pwned` back\\slash\nnew line;*";
  const fs::path source = temp.path() / ("Downloads" + awkward) / ("Orvane" + awkward + ".app");
  const fs::path apps = temp.path() / ("Applications" + awkward);
  const fs::path destination = apps / source.filename();
  // The destination starts with an extra stale file, so the test can tell a replacement from a
  // merge.
  fs::create_directories(source / "Contents");
  write(source / "Contents" / "Info.plist", "new");
  fs::create_directories(destination / "Contents");
  write(destination / "Contents" / "Info.plist", "old");
  write(destination / "Contents" / "stale", "old");

  const std::string script = AppMover::authorizedInstallScript(source.string(), destination.string());
  // The command runs from inside the temporary folder, so a file created by an unquoted fragment
  // would land there and show up in the count below.
  EXPECT_EQ(runShell("cd " + AppMover::shellQuoted(temp.path().string()) + " && " + shellCommandOf(script)), 0);

  EXPECT_EQ(read(destination / "Contents" / "Info.plist"), "new");
  EXPECT_FALSE(fs::exists(destination / "Contents" / "stale"));
  // The source stays in place, because only the script's remove-and-copy command runs here.
  EXPECT_EQ(read(source / "Contents" / "Info.plist"), "new");
  // Nothing in the names ran: the folder holds exactly the two trees.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    (void)entry;
    ++entries;
  }
  // Only the Downloads and Applications trees may exist at the top level.
  EXPECT_EQ(entries, 2u);
  EXPECT_FALSE(fs::exists(temp.path() / "pwned"));
}

TEST(AppMoverQuoting, AQuotedWordStandsForExactlyItsText) {
  // The empty string, lone and repeated single quotes, and shell metacharacters must each print
  // back byte for byte through printf %s.
  for (const std::string& text : {std::string(), std::string("plain"), std::string("'"), std::string("a'b''c"),
                                 std::string("$(id) `id` \\ \" \n\t*?[]")}) {
    testing::TemporaryFolder temp;
    const fs::path out = temp.path() / "out";
    EXPECT_EQ(runShell("printf %s " + AppMover::shellQuoted(text) + " > " + AppMover::shellQuoted(out.string())), 0);
    EXPECT_EQ(read(out), text);
  }
}

}  // namespace
}  // namespace orvane

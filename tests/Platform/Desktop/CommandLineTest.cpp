// The program's command line as a user meets it: a start while Orvane runs says only that, and
// more than one action in one start is refused.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"

#include "Platform/Desktop/Linux/SingleInstance.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using orvane::platform::desktop::InstanceRequest;
using orvane::platform::desktop::SingleInstance;
using orvane::testing::spinUntil;
using orvane::testing::TemporaryFolder;

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// The build's program with the arguments, its session folder, settings and home in `folder`
// (so that it reads nothing of this machine's user); with `display`, on that display.
Finished runProgram(const fs::path& folder, const QStringList& arguments, const QString& display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder / "run").string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
  environment.insert("XDG_DATA_HOME", QString::fromStdString((folder / "data").string()));
  environment.insert("HOME", QString::fromStdString(folder.string()));
  if (display.isEmpty()) {
    environment.remove("DISPLAY");
  } else {
    environment.insert("DISPLAY", display);
  }
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(ORVANE_PROGRAM, arguments);
  // The limit only bounds a hang.
  if (!program.waitForFinished(120000)) {
    program.kill();
    program.waitForFinished();
    return {};
  }
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
          program.readAllStandardOutput().toStdString(), program.readAllStandardError().toStdString()};
}

TEST(CommandLine, AStartWhileOrvaneRunsSaysOnlyThat) {
  TemporaryFolder folder;
  fs::create_directory(folder.path() / "run");
  ::chmod((folder.path() / "run").c_str(), 0700);
  // The running copy, as far as a later start can tell.
  SingleInstance first(folder.path() / "run");
  ASSERT_TRUE(first.isFirst());
  std::vector<InstanceRequest> heard;
  first.listen([&](InstanceRequest request) { heard.push_back(request); });

  for (const QStringList& arguments : {QStringList{}, QStringList{"--toggle"}, QStringList{"--open-menu"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    // (A later start never reaches the display: this one names none that exists.)
    const Finished run = runProgram(folder.path(), arguments, ":999");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "orvane: Orvane already runs in this session; it was told about this start.\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(spinUntil([&] { return heard.size() == 3; }));
}

TEST(CommandLine, MoreThanOneActionInOneStartIsRefused) {
  TemporaryFolder folder;
  struct Case {
    QStringList arguments;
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
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // No display: were the line taken, the program would stop there, with another status.
    const Finished run = runProgram(folder.path(), c.arguments, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace

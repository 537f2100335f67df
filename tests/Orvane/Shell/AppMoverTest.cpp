/*
 * Exercises AppMover's startup flow on a simulated Mac. It covers whether the running bundle
 * already sits in an Applications folder, which folder to offer, the confirmation alert, and the
 * install and relaunch that follow. Each test scripts alert answers, file-operation failures,
 * writability and privileged-script outcomes, then inspects the recorded trace, child processes,
 * opened URLs and exit status. With write access, an existing idle copy is trashed, the bundle
 * copied, the source removed, quarantine cleared and a relaunch scheduled. Without write access, a
 * replace-and-copy administrator script runs instead. Two Linux tests at the end use host
 * implementations rather than the simulator.
 */
#include "Orvane/Shell/AppMover.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Host/HostApplicationFolders.h"
#include "Platform/Host/HostSoftwareUpdates.h"
#include "Platform/Host/LinuxSystemInfo.h"
#include "Platform/Sim/SimMac.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kDownloaded = "/Users/sim/Downloads/Orvane.app";
constexpr const char* kInstalled = "/Applications/Orvane.app";
// This sentence is appended to the informative text when the install needs administrator rights.
constexpr const char* kAdminSentence =
    " You need to authenticate with your administrator password to complete this step.";

// The application started from the Downloads folder; /Applications holds no copy of it yet.
class AppMoverTest : public ::testing::Test {
 protected:
  // Every test starts with the bundle in Downloads, no installed copy and an empty trace, so trace
  // checks see only what move() did.
  AppMoverTest() {
    folders().remove(kInstalled);
    folders().addBundle(kDownloaded);
    mac->bundle().setBundlePath(kDownloaded);
    mac->trace().clear();
  }

  sim::SimApplicationFolders& folders() { return mac->applicationFolders(); }
  sim::SimAlerts& alerts() { return mac->alerts(); }
  void move() { AppMover::moveIfNecessary(mac->platform()); }
  std::size_t alertCount() const { return mac->alerts().modalAlerts().size(); }

  // Tests that need a different starting state build their own SimMac rather than changing this
  // one.
  std::unique_ptr<sim::SimMac> mac = std::make_unique<sim::SimMac>();
};

TEST_F(AppMoverTest, MovingFromDownloadsCopiesRemovesClearsQuarantineAndRelaunchesAfterExit) {
  alerts().queueModalAnswer("Move to Applications Folder");
  move();

  ASSERT_EQ(alertCount(), 1u);
  const auto& alert = alerts().modalAlerts()[0];
  EXPECT_EQ(alert.messageText, "Move to Applications folder");
  EXPECT_EQ(alert.informativeText, "Orvane needs to move to your Applications folder in order to work properly.");
  EXPECT_THAT(alert.buttons, ElementsAre("Move to Applications Folder", "Do Not Move"));
  EXPECT_TRUE(mac->application().isActive());  // brought forward for the alert

  EXPECT_TRUE(folders().exists("/Applications/Orvane.app/Contents/Info.plist"));
  EXPECT_FALSE(folders().exists(kDownloaded));
  // The copy comes strictly before the removal, so the source remains until the destination
  // exists; the quarantine tool runs after both.
  EXPECT_TRUE(mac->trace().inOrder({"files.copy", "files.remove", "process.run /usr/bin/xattr"}));

  auto children = mac->processes().children();
  ASSERT_EQ(children.size(), 1u);
  // The quarantine attribute is deleted recursively from the installed bundle, not from the
  // source.
  EXPECT_THAT(children[0].arguments, ElementsAre("-d", "-r", "com.apple.quarantine", kInstalled));
  EXPECT_FALSE(mac->application().hasTerminated());

  // The quarantine removal ends (whatever its status): the waiting shell starts from the exit
  // handler's thread, and the exit reaches the main loop.
  ASSERT_TRUE(mac->processes().finishNext(1));
  children = mac->processes().children();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[1].executable, "/bin/sh");
  ASSERT_EQ(children[1].arguments.size(), 2u);
  EXPECT_EQ(children[1].arguments[0], "-c");
  // The background shell polls with kill -0 until that process id is gone, then opens the
  // installed copy through its single-quoted path.
  EXPECT_EQ(children[1].arguments[1],
            "(while /bin/kill -0 4242 >/dev/null 2>&1; do sleep 0.1; done; /usr/bin/open '/Applications/Orvane.app') &");
  EXPECT_FALSE(mac->application().hasTerminated());
  // runReady drains the main loop, where the queued exit ends the app with status 0.
  mac->runReady();
  EXPECT_EQ(mac->application().exitStatus(), 0);
}

TEST_F(AppMoverTest, NoOfferFromAnApplicationsFolderByPrefixOrComponent) {
  // A first path component that begins with Applications, as in Applications2, or an Applications
  // component deeper in the path, counts as already installed, so no alert appears.
  for (const char* path : {"/Applications/Orvane.app", "/Applications2/Orvane.app", "/Volumes/Disk/Applications/Orvane.app",
                           "/Users/sim/Applications/Tools/Orvane.app"}) {
    mac->bundle().setBundlePath(path);
    move();
    EXPECT_EQ(alertCount(), 0u) << path;
  }
}

// The folder with more items wins. On a 5-to-5 tie the later folder, /Applications here, is
// chosen.
TEST_F(AppMoverTest, FolderChoiceByItemCountTiesToTheLaterFolder) {
  struct Case {
    std::size_t home;
    std::size_t local;
    const char* chosen;
  };
  for (const Case c : {Case{3, 40, "/Applications"}, Case{40, 3, "/Users/sim/Applications"},
                       Case{5, 5, "/Applications"}}) {
    sim::SimMac fresh;
    fresh.applicationFolders().remove("/Applications");
    fresh.applicationFolders().addFolderWithItems("/Users/sim/Applications", c.home);
    fresh.applicationFolders().addFolderWithItems("/Applications", c.local);
    EXPECT_EQ(AppMover::preferredApplicationsFolder(fresh.applicationFolders()), c.chosen)
        << c.home << " vs " << c.local;
  }
  // The system's folder never counts, links are resolved, and with nothing left there is none.
  sim::SimMac mac2;
  auto& f = mac2.applicationFolders();
  f.addFolderWithItems("/Volumes/Apps", 7);
  // The home folder links to /Volumes/Apps, so the choice is reported as the resolved path. The
  // 100 items under /System/Applications never count.
  f.addSymlink("/Users/sim/Applications", "/Volumes/Apps");
  f.addFolderWithItems("/System/Applications/More", 100);
  EXPECT_EQ(AppMover::preferredApplicationsFolder(f), "/Volumes/Apps");
  // With only the system folder and a missing folder listed, no folder qualifies.
  f.setApplicationDirectories({"/System/Applications", "/Nowhere"});
  EXPECT_EQ(AppMover::preferredApplicationsFolder(f), std::nullopt);
}

// Declining records no file operation and starts no child, and nothing is remembered, so the next
// launch shows the alert again.
TEST_F(AppMoverTest, DoNotMoveLeavesEverythingAndAsksAgainNextLaunch) {
  alerts().queueModalAnswer("Do Not Move");
  move();
  alerts().queueModalAnswer("Do Not Move");
  move();
  EXPECT_EQ(alertCount(), 2u);
  EXPECT_TRUE(folders().exists(kDownloaded));
  EXPECT_TRUE(mac->trace().withPrefix("files.").empty());
  EXPECT_TRUE(mac->processes().children().empty());
}

TEST_F(AppMoverTest, ARunningDestinationIsOpenedInsteadAndThisCopyKeepsRunning) {
  folders().addBundle(kInstalled);
  auto apps = mac->workspace().runningApplications();
  // The recorded path has a dot component and a trailing slash, and it must still match the
  // destination.
  apps.push_back({.bundleIdentifier = "com.quillmoss.orvane", .localizedName = "Orvane",
                  .bundlePath = "/Applications/./Orvane.app/"});
  mac->workspace().setRunningApplications(apps);
  alerts().queueModalAnswer("Move to Applications Folder");
  move();
  // The running installed copy is opened through its file URL, and this copy keeps running;
  // nothing is copied, trashed or removed.
  EXPECT_THAT(mac->workspace().openedUrls(), ElementsAre("file:///Applications/Orvane.app"));
  EXPECT_TRUE(mac->trace().withPrefix("files.").empty());
  EXPECT_TRUE(folders().exists(kDownloaded));
  EXPECT_FALSE(mac->application().hasTerminated());
}

TEST_F(AppMoverTest, AnIdleDestinationGoesToTheTrashFirstAndARefusedTrashStopsEverything) {
  folders().addBundle(kInstalled);
  alerts().queueModalAnswer("Move to Applications Folder");
  move();
  // An existing destination goes to the trash before the copy.
  EXPECT_TRUE(mac->trace().inOrder({"files.trash /Applications/Orvane.app", "files.copy", "files.remove"}));
  EXPECT_THAT(folders().trashed(), ElementsAre(kInstalled));

  sim::SimMac refused;
  refused.applicationFolders().addBundle(kDownloaded);
  refused.bundle().setBundlePath(kDownloaded);
  refused.applicationFolders().setTrashFails(true);
  refused.alerts().queueModalAnswer("Move to Applications Folder");
  AppMover::moveIfNecessary(refused.platform());
  // When trashing fails the move stops: no copy, no removal and no relaunch follow.
  EXPECT_EQ(refused.trace().withPrefix("files.").size(), 1u);  // the trash attempt only
  EXPECT_TRUE(refused.applicationFolders().exists(kDownloaded));
  EXPECT_TRUE(refused.processes().children().empty());
}

TEST_F(AppMoverTest, AFailedCopyStopsBeforeTheSourceIsRemoved) {
  // A failed copy leaves the source in place and starts no quarantine or relaunch process.
  folders().setCopyFails(true);
  alerts().queueModalAnswer("Move to Applications Folder");
  move();
  EXPECT_TRUE(folders().exists(kDownloaded));
  EXPECT_TRUE(mac->trace().withPrefix("files.remove").empty());
  EXPECT_TRUE(mac->processes().children().empty());
}

TEST_F(AppMoverTest, WithoutWriteAccessTheAdministratorIsAskedAndACancelShowsTheAlertAgain) {
  folders().setWritable("/Applications", false);
  // The only queued outcome is a cancel, which brings the alert back; the second script run
  // succeeds.
  mac->privilegedScripts().queueOutcome(sim::SimPrivilegedScripts::cancelled());
  alerts().queueModalAnswer("Move to Applications Folder");
  alerts().queueModalAnswer("Move to Applications Folder");
  move();

  ASSERT_EQ(alertCount(), 2u);
  EXPECT_TRUE(alerts().modalAlerts()[0].informativeText.ends_with(kAdminSentence));
  ASSERT_EQ(mac->privilegedScripts().sources().size(), 2u);
  // The command removes the destination, then copies with cp -pR, each path single-quoted and
  // joined by &&, so the copy runs only after the removal succeeds. It is wrapped in a script
  // string that requests administrator privileges.
  EXPECT_EQ(mac->privilegedScripts().sources()[1],
            "do shell script \"rm -rf '/Applications/Orvane.app' && cp -pR '/Users/sim/Downloads/Orvane.app' "
            "'/Applications/Orvane.app'\" with administrator privileges");
  // The second run succeeded: the source goes and the relaunch begins.
  EXPECT_FALSE(folders().exists(kDownloaded));
  EXPECT_EQ(mac->processes().children().size(), 1u);
  EXPECT_FALSE(mac->application().hasTerminated());
}

TEST_F(AppMoverTest, AScriptErrorOrABadDestinationQuitsTheApplication) {
  folders().setWritable("/Applications", false);
  // Each outcome here, including a created script with no error number, exits with status 0 after
  // a single alert and leaves the source in place.
  for (const platform::ScriptOutcome outcome : {platform::ScriptOutcome{.created = true, .errorNumber = -60005},
                                                platform::ScriptOutcome{.created = true},
                                                platform::ScriptOutcome{.created = false}}) {
    sim::SimMac failing;
    failing.applicationFolders().addBundle(kDownloaded);
    failing.bundle().setBundlePath(kDownloaded);
    failing.applicationFolders().setWritable("/Applications", false);
    failing.privilegedScripts().queueOutcome(outcome);
    failing.alerts().queueModalAnswer("Move to Applications Folder");
    AppMover::moveIfNecessary(failing.platform());
    EXPECT_EQ(failing.application().exitStatus(), 0);
    EXPECT_TRUE(failing.applicationFolders().exists(kDownloaded));
    EXPECT_EQ(failing.alerts().modalAlerts().size(), 1u);
  }

  // A bundle whose name does not end in ".app" is not installed with privileges at all.
  folders().addBundle("/Users/sim/Downloads/Orvane");
  mac->bundle().setBundlePath("/Users/sim/Downloads/Orvane");
  alerts().queueModalAnswer("Move to Applications Folder");
  move();
  EXPECT_TRUE(mac->privilegedScripts().sources().empty());
  // Without the .app suffix the app terminates instead of running any administrator script.
  EXPECT_TRUE(mac->application().hasTerminated());
}

// Mend: an Applications folder reached through a link may hold the running copy itself; moving
// "there" would remove the running bundle before the copy fails.
TEST_F(AppMoverTest, ADestinationThatIsTheSourceOrHoldsItIsNeverRemoved) {
  struct Case {
    const char* bundle;
    const char* link;
    const char* target;
  };
  // The destination is the source, lies inside it, or holds it.
  for (const Case c : {Case{"/Volumes/Apps/Orvane.app", "/Users/sim/Applications", "/Volumes/Apps"},
                       Case{"/Volumes/Apps/Orvane.app", "/Users/sim/Applications", "/Volumes/Apps/Orvane.app/Contents"},
                       Case{"/Volumes/Apps/Orvane.app/Nested/Orvane.app", "/Users/sim/Applications", "/Volumes/Apps"}}) {
    // Both the plain copy path and the administrator path must refuse, so each case runs once
    // writable and once not.
    for (const bool writable : {true, false}) {
      sim::SimMac linked;
      auto& f = linked.applicationFolders();
      f.remove("/Applications/Orvane.app");
      f.addBundle(c.bundle);
      // Fifty items make the linked target the preferred folder, so the offered destination
      // resolves into or around the running bundle.
      f.addFolderWithItems(std::string(c.target) + "/More", 50);
      f.addSymlink(c.link, c.target);
      f.setWritable(c.target, writable);
      linked.bundle().setBundlePath(c.bundle);
      linked.alerts().queueModalAnswer("Move to Applications Folder");
      linked.trace().clear();
      AppMover::moveIfNecessary(linked.platform());
      EXPECT_TRUE(f.exists(c.bundle)) << c.bundle;
      EXPECT_TRUE(linked.privilegedScripts().sources().empty());
      EXPECT_TRUE(linked.trace().withPrefix("files.").empty());
      EXPECT_FALSE(linked.application().hasTerminated());
    }
  }
  // Overlap is judged by path components. A bundle directly inside the destination folder
  // overlaps, while a sibling whose name merely extends the bundle's name does not.
  EXPECT_TRUE(AppMover::destinationOverlapsSource(folders(), "/Applications/Orvane.app", "/Applications"));
  EXPECT_FALSE(AppMover::destinationOverlapsSource(folders(), kDownloaded, kInstalled));
  EXPECT_FALSE(AppMover::destinationOverlapsSource(folders(), "/A/Orvane.app", "/A/Orvane.app2"));
}

TEST_F(AppMoverTest, AQuarantineToolThatCannotStartStillRelaunches) {
  // Even when the quarantine tool cannot start, the relaunch shell starts exactly once and the app
  // exits with status 0.
  mac->processes().setStartFails(true);
  alerts().queueModalAnswer("Move to Applications Folder");
  move();
  mac->runReady();
  EXPECT_EQ(mac->application().exitStatus(), 0);
  EXPECT_EQ(mac->trace().withPrefix("process.run /bin/sh").size(), 1u);
}

// Without a name the text falls back to a generic one. With the administrator flag, the password
// sentence follows the first sentence.
TEST(AppMoverTexts, InformativeTextNamesTheAppOrFallsBack) {
  EXPECT_EQ(AppMover::informativeText(std::nullopt, false),
            "The App needs to move to your Applications folder in order to work properly.");
  EXPECT_THAT(AppMover::informativeText("Orvane", true), HasSubstr("properly. You need to authenticate"));
}

}  // namespace
}  // namespace orvane


namespace orvane {
namespace {

// A Linux machine has no Applications folder to move to: the program is where its package put it.
TEST(AppMoverOnLinux, TheProgramIsAlreadyInPlace) {
  // isInApplicationsFolder gets the host bundle's path and the directories that the host folders
  // report for the test program's own directory, and must answer true.
  const platform::host::FileBundle bundle("nowhere");
  const auto program = platform::host::FileBundle::currentProgram();
  ASSERT_TRUE(program);
  const platform::host::HostApplicationFolders folders(program->parent_path().string());
  EXPECT_TRUE(AppMover::isInApplicationsFolder(bundle.bundlePath(), folders.applicationDirectories()));
}

// start shows no alert; only an explicit check raises one, and it points at the package manager.
TEST(UpdaterOnLinux, ACheckSaysUpdatesComeThroughThePackageManager) {
  sim::SimMac mac;
  platform::host::PackageManagerUpdater updater(mac.alerts());
  updater.start();
  EXPECT_TRUE(mac.alerts().modalAlerts().empty());
  updater.checkForUpdates();
  ASSERT_EQ(mac.alerts().modalAlerts().size(), 1u);
  EXPECT_THAT(mac.alerts().modalAlerts()[0].informativeText, HasSubstr("package manager"));
}

}  // namespace
}  // namespace orvane

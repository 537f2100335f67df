/*
 * Checks UnsupportedAppsChecker against the simulated workspace of SimLogTest. The checker reads
 * the running applications when it is made and publishes its list, read with value() or followed
 * with sink(), along with the matching application names. CountingWorkspace forwards every
 * observation to the simulated workspace but counts reads of the running list, so a test can see
 * when the checker rereads. Launches and quits reach the checker only when main-loop tasks run
 * through runReady().
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../SimLogFixture.h"
#include "Orvane/Shell/UnsupportedAppsChecker.h"

namespace orvane::testing {
namespace {

using Apps = std::vector<UnsupportedApp>;

// The simulated workspace, counting how often the running applications are read.
class CountingWorkspace final : public platform::Workspace {
 public:
  explicit CountingWorkspace(sim::SimWorkspace& inner) : inner_(inner) {}
  bool accessibilityDisplayShouldInvertColors() const override { return false; }
  // The counter is mutable because this override is const and still has to count each read.
  std::vector<platform::RunningApplication> runningApplications() const override {
    ++reads;
    return inner_.runningApplications();
  }
  platform::Observation observeRunningApplications(
      std::function<void(const platform::RunningApplicationsChange&)> handler) override {
    // Observations are forwarded so that launches and quits in the simulated workspace still reach
    // a checker built over this wrapper.
    return inner_.observeRunningApplications(std::move(handler));
  }
  platform::Observation observeAccessibilityDisplayOptions(
      std::function<void(const platform::AccessibilityDisplayOptionsChange&)> handler) override {
    return inner_.observeAccessibilityDisplayOptions(std::move(handler));
  }
  std::optional<platform::RunningApplication> frontmostApplication() const override { return std::nullopt; }
  bool openUrl(const std::string&) override { return false; }
  mutable int reads = 0;

 private:
  sim::SimWorkspace& inner_;
};

class UnsupportedAppsCheckerTest : public SimLogTest {
 protected:
  sim::SimWorkspace& workspace() { return mac->workspace(); }
  // Each entry becomes a running application with an empty first field and the given name; a
  // nullopt entry is an application without a name.
  void running(const std::vector<std::optional<std::string>>& names) {
    std::vector<platform::RunningApplication> apps;
    for (const auto& name : names) apps.push_back({std::nullopt, name});
    workspace().setRunningApplications(apps);
  }
};

TEST_F(UnsupportedAppsCheckerTest, FindsExactNamesInTheWorkspacesOrderWithRepeats) {
  struct Case {
    std::vector<std::optional<std::string>> running;
    Apps expected;
  };
  // Names must match exactly: "flux", "LUNAR" and "Lunar " find nothing, an unnamed application is
  // skipped, the workspace's order and repeats are kept, and "BetterDummy" maps to betterDisplay.
  const std::vector<Case> cases = {
      {{"Finder", "Safari"}, {}},
      {{"BetterDummy"}, {UnsupportedApp::betterDisplay}},
      {{"flux", "LUNAR", "Lunar "}, {}},
      {{"Lunar", "Finder", "Lunar"}, {UnsupportedApp::lunar, UnsupportedApp::lunar}},
      {{"Lunar", "Flux"}, {UnsupportedApp::lunar, UnsupportedApp::flux}},
      {{std::nullopt, "Flux"}, {UnsupportedApp::flux}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    running(cases[i].running);
    UnsupportedAppsChecker checker(workspace());
    EXPECT_EQ(checker.unsupportedAppsDetected().value(), cases[i].expected);
  }
}

TEST_F(UnsupportedAppsCheckerTest, ChecksTwiceWhenMadeThenAtEveryChange) {
  running({"Finder"});
  CountingWorkspace counting(workspace());
  UnsupportedAppsChecker checker(counting);
  // Making the checker reads the running list twice.
  EXPECT_EQ(counting.reads, 2);

  // Each addition is a change of the published list.
  std::vector<Apps> seen;
  auto subscription = checker.unsupportedAppsDetected().sink([&](const Apps& apps) { seen.push_back(apps); });
  workspace().launchApplication("Lunar");
  EXPECT_EQ(counting.reads, 2) << "changes arrive as main-loop tasks";
  mac->runReady();
  workspace().launchApplication("Flux");
  mac->runReady();
  // Two changes raise the count from 2 to 4, one read per change.
  EXPECT_EQ(counting.reads, 4);
  // A check rebuilds the list from empty and publishes once more for each app it finds, so a check
  // that finds n apps publishes n+1 values. Subscribing gives one, the Lunar change two, and the
  // Flux change three.
  const std::vector<Apps> expected = {
      {},
      {}, {UnsupportedApp::lunar},
      {}, {UnsupportedApp::lunar}, {UnsupportedApp::lunar, UnsupportedApp::flux},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(UnsupportedAppsCheckerTest, QuittingTheLastConflictingApplicationEmptiesTheList) {
  workspace().launchApplication("BetterDummy");
  workspace().launchApplication("BetterDummy");
  UnsupportedAppsChecker checker(workspace());
  // Two running copies give two entries.
  EXPECT_EQ(checker.unsupportedAppsDetected().value(), (Apps{UnsupportedApp::betterDisplay, UnsupportedApp::betterDisplay}));
  workspace().quitApplication("BetterDummy");
  mac->runReady();
  // Quitting one copy leaves one entry, and its name is reported exactly as the workspace gives
  // it.
  EXPECT_EQ(checker.unsupportedAppsDetected().value(), Apps{UnsupportedApp::betterDisplay});
  EXPECT_EQ(checker.unsupportedAppNames(), std::vector<std::string>{"BetterDummy"});
  workspace().quitApplication("BetterDummy");
  mac->runReady();
  EXPECT_TRUE(checker.unsupportedAppsDetected().value().empty());
  EXPECT_TRUE(checker.unsupportedAppNames().empty());
  // The raw name "betterDisplay" converts back to the same case.
  EXPECT_EQ(fromRawValue<UnsupportedApp>("betterDisplay"), UnsupportedApp::betterDisplay);
}

}  // namespace
}  // namespace orvane::testing

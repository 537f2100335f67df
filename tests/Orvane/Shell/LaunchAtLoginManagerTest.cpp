/*
 * Tests the launch-at-login switch over simulated login items. From macOS 13 on it asks the
 * login-item service, which reads true only when enabled. On older systems it uses the legacy
 * switch keyed by the bundle identifier and keeps the last accepted value in a preferences flag.
 * The system version is read at every call, and failures are neither logged nor shown. The trace
 * of login-item calls lets tests count each attempt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SimLogFixture.h"
#include "Orvane/Shell/LaunchAtLoginManager.h"

namespace orvane::testing {
namespace {

using platform::LoginItemStatus;

class LaunchAtLoginManagerTest : public SimLogTest {
 protected:
  sim::SimLoginItems& items() { return mac->loginItems(); }
  platform::Preferences& defaults() { return mac->preferences().standard(); }
  // Built over the same login items, defaults and bundle the tests change, so each change shows at
  // the next call.
  LaunchAtLoginManager manager{mac->loginItems(), mac->preferences().standard(), mac->bundle()};
  std::vector<std::string> calls() const { return mac->trace().withPrefix("loginItems."); }
};

TEST_F(LaunchAtLoginManagerTest, OnlyAnEnabledServiceReadsTrue) {
  const std::vector<std::pair<LoginItemStatus, bool>> cases = {
      {LoginItemStatus::notRegistered, false},
      {LoginItemStatus::enabled, true},
      {LoginItemStatus::requiresApproval, false},
      {LoginItemStatus::notFound, false},
  };
  // The legacy flag means nothing where the service exists.
  defaults().set("com.quillmoss.orvane.loginItemEnabled", true);
  // Each status is set in turn on the one manager. The cast prints a failing status as a number.
  for (const auto& [status, expected] : cases) {
    items().setStatus(status);
    EXPECT_EQ(manager.isEnabled(), expected) << static_cast<int>(status);
  }
}

TEST_F(LaunchAtLoginManagerTest, RegistrationFailuresAreSilent) {
  items().setApprovalRequired(true);
  // Needing approval leaves the service short of enabled, so reading back gives false.
  manager.setEnabled(true);
  EXPECT_FALSE(manager.isEnabled()) << "waiting for the user's approval";

  items().setApprovalRequired(false);
  manager.setEnabled(true);
  EXPECT_TRUE(manager.isEnabled());
  // Registering again fails: nothing changes, nothing is said.
  items().setRegisterSucceeds(false);
  // Register is still called although the service is already enabled.
  manager.setEnabled(true);
  EXPECT_TRUE(manager.isEnabled());
  items().setUnregisterSucceeds(false);
  manager.setEnabled(false);
  // A failed unregister leaves the service enabled.
  EXPECT_TRUE(manager.isEnabled());
  items().setUnregisterSucceeds(true);
  manager.setEnabled(false);
  EXPECT_FALSE(manager.isEnabled());

  // Every setEnabled call reaches the service, failed ones included: three registers and two
  // unregisters.
  EXPECT_EQ(calls(), (std::vector<std::string>{"loginItems.register", "loginItems.register", "loginItems.register",
                                               "loginItems.unregister", "loginItems.unregister"}));
  EXPECT_EQ(logText(), "");
  EXPECT_TRUE(mac->alerts().shown().empty());
  // On the service path the legacy flag is never written.
  EXPECT_FALSE(defaults().object("com.quillmoss.orvane.loginItemEnabled"));
}

TEST_F(LaunchAtLoginManagerTest, BeforeMacOS13TheFlagHoldsTheLastAcceptedValue) {
  items().setOperatingSystemMajorVersion(12);
  // With no stored flag the legacy path reads false.
  EXPECT_FALSE(manager.isEnabled());

  items().setLegacySucceeds(false);
  manager.setEnabled(true);
  EXPECT_FALSE(manager.isEnabled());
  // A refused switch writes no flag.
  EXPECT_FALSE(defaults().object("com.quillmoss.orvane.loginItemEnabled"));

  items().setLegacySucceeds(true);
  manager.setEnabled(true);
  EXPECT_TRUE(manager.isEnabled());
  EXPECT_EQ(defaults().exactBool("com.quillmoss.orvane.loginItemEnabled"), true);

  items().setLegacySucceeds(false);
  manager.setEnabled(false);
  EXPECT_TRUE(manager.isEnabled()) << "a refused switch keeps the previous value";

  EXPECT_EQ(calls(), (std::vector<std::string>{"loginItems.legacy com.quillmoss.orvane true",
                                               "loginItems.legacy com.quillmoss.orvane true",
                                               "loginItems.legacy com.quillmoss.orvane false"}));

  // Without a bundle identifier the switch is not even asked.
  mac->bundle().setInfoString("CFBundleIdentifier", std::nullopt);
  items().setLegacySucceeds(true);
  manager.setEnabled(false);
  // Without a bundle identifier there is no fourth call, and the stored true stays.
  EXPECT_EQ(calls().size(), 3u);
  EXPECT_TRUE(manager.isEnabled());
  EXPECT_EQ(logText(), "");
}

TEST_F(LaunchAtLoginManagerTest, TheSystemVersionIsAskedAtEveryCall) {
  items().setOperatingSystemMajorVersion(12);
  manager.setEnabled(true);
  EXPECT_TRUE(manager.isEnabled());
  // The system was upgraded while the program ran: the service answers now.
  items().setOperatingSystemMajorVersion(13);
  // After the upgrade the service is asked. It was never registered, so the flag stored under
  // version 12 is ignored.
  EXPECT_FALSE(manager.isEnabled());
  manager.setEnabled(true);
  EXPECT_TRUE(manager.isEnabled());
  // The new setEnabled goes to the service, not the legacy switch.
  EXPECT_EQ(calls().back(), "loginItems.register");
}

}  // namespace
}  // namespace orvane::testing

#include "Orvane/App/ScreenServices.h"

#include <gtest/gtest.h>

#include "Platform/Sim/SimMac.h"

namespace orvane {
namespace {

TEST(ScreenServicesTest, TheGeneralPaneSwitchesTheShellsLoginItem) {
  sim::SimMac mac;
  LaunchAtLoginManager manager(mac.loginItems(), mac.preferences().standard(), mac.bundle());
  LaunchAtLoginSwitch loginItem(manager);
  loginItem.setEnabled(true);
  EXPECT_TRUE(manager.isEnabled());
  loginItem.setEnabled(false);
  EXPECT_FALSE(manager.isEnabled());
}

TEST(ScreenServicesTest, TheAutomationsPaneOffersTheBatteryRuleFromItsOwnMonitor) {
  sim::SimMac mac;
  const auto pane = [&mac] {
    return std::make_unique<AutomationsPane>(mac.preferences().standard(),
                                             batteryProbeFactory(mac.platform()));
  };
  mac.power().setCharge(50, false, false, false);
  EXPECT_TRUE(pane()->batteryRuleAvailable());
  // Without the smart-battery entry the state reads unknown.
  mac.power().setHasSmartBattery(false);
  EXPECT_FALSE(pane()->batteryRuleAvailable());
  mac.power().makeDesktop();
  EXPECT_FALSE(pane()->batteryRuleAvailable());
}

}  // namespace
}  // namespace orvane

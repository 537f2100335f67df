#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../SimLogFixture.h"
#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Shell/AppDelegate.h"

namespace orvane::testing {

// A portable Mac with its built-in panel and an engine; the delegate is made when a test asks
// for it, so that the test can shape the machine first. Every "stopOrvane" is counted.
class ShellServicesTest : public SimLogTest {
 protected:
  ShellServicesTest() {
    mac->addBuiltInXdr();
    engine = OrvaneMain::create(mac->platform());
    stopObservation =
        mac->center().addObserver(notification_names::stopOrvane, [this](const platform::Notification& note) {
          ++stops;
          EXPECT_TRUE(std::holds_alternative<std::monostate>(note.object));
          EXPECT_TRUE(note.userInfo.empty());
        });
  }
  ~ShellServicesTest() override {
    delegate.reset();
    stopObservation.reset();
  }

  AppDelegate& makeDelegate() {
    delegate = std::make_unique<AppDelegate>(mac->platform(), engine);
    return *delegate;
  }
  platform::Preferences& defaults() { return mac->preferences().standard(); }

  std::shared_ptr<OrvaneMain> engine;
  std::unique_ptr<AppDelegate> delegate;
  int stops = 0;
  platform::Observation stopObservation;
};

}  // namespace orvane::testing

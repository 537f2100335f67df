#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>

#include <memory>

#include "support/desktop/PrivateBus.h"

namespace orvane::platform::desktop {

// A private bus with two connections to it: the fake services' own (fake_), and the one the
// code under test reads the bus through (watcher_), which the fakes' messages reach as another
// program's would. A subclass lets its fakes go before TearDown() here.
class BusServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus_.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
    fake_ = std::make_unique<QDBusConnection>(bus_.connect("fake"));
    watcher_ = std::make_unique<QDBusConnection>(bus_.connect("watcher"));
    ASSERT_TRUE(fake_->isConnected());
  }
  void TearDown() override {
    fake_.reset();
    watcher_.reset();
    QDBusConnection::disconnectFromBus("fake");
    QDBusConnection::disconnectFromBus("watcher");
  }

  test::PrivateBus bus_;
  std::unique_ptr<QDBusConnection> fake_, watcher_;
};

}  // namespace orvane::platform::desktop

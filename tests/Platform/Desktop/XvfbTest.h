#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Desktop/X11/XEventPump.h"
#include "DesktopTestSupport.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "support/XvfbServer.h"

namespace orvane::test {

// A test suite on a private X server of its own (the grabs, the key repeat rate and the root
// window's properties it changes stay within the suite): the services' connection, and a second client of the
// test's own that plays the user's keyboard, other programs and the window manager.
class XvfbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  const std::string& displayName() const { return server_->displayName(); }
  // A round trip on the services' connection: the server has done all that connection asked for
  // (a selection of events, a grab), so what the test's client does next comes after it.
  void syncServices();
  // Presses or releases the key of the keysym through XTest.
  void key(unsigned long keysym, bool down);
  // Presses control + alt + super + the key (the shortcuts' default modifiers), holds it for
  // `hold` while the loop runs, then lets go of everything.
  void chord(unsigned long keysym, std::chrono::milliseconds hold = std::chrono::milliseconds(0));
  // A top-level window of an application: its class hint, its process id and minimised state.
  unsigned long topLevel(const char* instance, const char* className, std::optional<long> pid,
                         bool hidden = false);
  // Sets a root-window property of window ids, as the window manager does (_NET_CLIENT_LIST).
  void setRootWindows(const char* property, const std::vector<unsigned long>& windows);
  // A system tray starts: a window of the test's client takes the tray selection of the default
  // screen and announces it (MANAGER), with these _NET_SYSTEM_TRAY_COLORS (none when empty).
  unsigned long startSystemTray(const std::vector<unsigned long>& colors);
  // The tray's colours change (removed when empty).
  void setSystemTrayColors(unsigned long tray, const std::vector<unsigned long>& colors);
  void destroyWindow(unsigned long window);
  // A mapped top-level window with a child window (a panel with an icon docked in it); returns
  // {panel, child}.
  std::pair<unsigned long, unsigned long> panelWithChild();
  // Another program draws in the window (a filled rectangle).
  void drawIn(unsigned long window);

  platform::desktop::QtMainLoop loop_;
  std::shared_ptr<platform::desktop::XEventPump> connection_;
  Display* client_ = nullptr;

 private:
  static orvane::testing::XvfbServer* server_;
};

}  // namespace orvane::test

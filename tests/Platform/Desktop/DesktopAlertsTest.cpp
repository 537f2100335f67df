/*
 * Tests that DesktopAlerts shows an alert as a QMessageBox listed in openDialogs and hands the
 * chosen button to the caller's handler on a later turn of the main loop, after which the dialog
 * leaves the list. One alert has a real window on the main screen as its host; the other has no
 * host and no buttons.
 */
#include "Platform/Desktop/DesktopAlerts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

#include <optional>

#include "DesktopTestSupport.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/DesktopWindows.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/XConnection.h"

using namespace std::chrono_literals;
using namespace orvane::platform;
using namespace orvane::platform::desktop;
using orvane::testing::spinUntil;

namespace {

// Returns the first button whose text matches, or nullptr when none does.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title) {
  for (auto* b : box.buttons()) {
    if (b->text() == title) return b;
  }
  return nullptr;
}

TEST(DesktopAlerts, ASheetIsADialogOnItsScreenAnsweredLaterOnTheMainLoop) {
  QtMainLoop loop;
  XConnection x;
  DesktopScreens screens(loop, x);
  DesktopWindows windows(screens, x, ORVANE_TEST_RESOURCES);
  DesktopAlerts alerts(loop);
  WindowInit init;
  // The host fills 1920x1080 from the origin, so the dialog's centre is expected within 40 pixels
  // of (960, 540).
  init.contentRect = {0, 0, 1920, 1080};
  init.screen = screens.mainScreen();
  auto host = windows.createWindow(init);

  std::optional<AlertResponse> answer;
  // Buttons are numbered in list order, so the second title, Send Debug Report, answers
  // kAlertSecondButtonReturn.
  alerts.beginSheet(host, {AlertStyle::Warning, "Orvane could not be enabled", "Details follow.",
                           {"OK", "Send Debug Report", "Show Debug Info"}},
                    [&](AlertResponse r) { answer = r; });
  ASSERT_EQ(alerts.openDialogs().size(), 1u);
  QMessageBox& box = *alerts.openDialogs().front();
  ASSERT_TRUE(spinUntil([&] { return box.isVisible(); }));
  EXPECT_EQ(box.text(), "Orvane could not be enabled");
  EXPECT_EQ(box.informativeText(), "Details follow.");
  EXPECT_EQ(box.buttons().size(), 3);
  const QPoint centre = box.frameGeometry().center();
  EXPECT_NEAR(centre.x(), 960, 40);
  EXPECT_NEAR(centre.y(), 540, 40);

  QAbstractButton* second = buttonTitled(box, "Send Debug Report");
  ASSERT_NE(second, nullptr);
  second->click();
  EXPECT_FALSE(answer);  // never inside the click
  ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, kAlertSecondButtonReturn);
  EXPECT_TRUE(alerts.openDialogs().empty());
}

TEST(DesktopAlerts, AnAlertWithoutButtonsHasOneOk) {
  QtMainLoop loop;
  DesktopAlerts alerts(loop);
  std::optional<AlertResponse> answer;
  // No host and an empty button list: the box gets a single OK button, which answers
  // kAlertFirstButtonReturn.
  alerts.beginSheet(nullptr, {AlertStyle::Informational, "Report sent", "", {}}, [&](AlertResponse r) { answer = r; });
  ASSERT_EQ(alerts.openDialogs().size(), 1u);
  QMessageBox& box = *alerts.openDialogs().front();
  ASSERT_EQ(box.buttons().size(), 1);
  EXPECT_EQ(box.buttons().front()->text(), "OK");
  box.buttons().front()->click();
  ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, kAlertFirstButtonReturn);
}

}  // namespace

/*
 * Drives DesktopAlerts on a Qt main loop and inspects the QMessageBox that each beginSheet leaves
 * in openDialogs(). One test places a three-button warning over a full-screen host window, clicks
 * the second button and waits for the deferred answer. Another feeds texts full of markup and
 * links and checks that they show as plain text, while a handler object records any URL the
 * desktop services would open. The last checks the single OK given when no buttons are passed.
 */
#include "Platform/Desktop/Ui/DesktopAlerts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QUrl>

#include <optional>

#include "../DesktopTestSupport.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"

using namespace std::chrono_literals;
using namespace orvane::platform;
using namespace orvane::platform::desktop;
using orvane::testing::spinUntil;

namespace {

// Matches the button's visible text exactly and returns the first match, or nullptr when no button
// has that title.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title) {
  for (auto* b : box.buttons()) {
    if (b->text() == title) return b;
  }
  return nullptr;
}

TEST(DesktopAlerts, ASheetIsADialogOnItsScreenAnsweredLaterOnTheMainLoop) {
  QtMainLoop loop;
  XDisplayHandle x;
  DesktopScreens screens(loop, x);
  DesktopWindows windows(screens, x, ORVANE_TEST_RESOURCES);
  DesktopAlerts alerts(loop);
  WindowInit init;
  init.contentRect = {0, 0, 1920, 1080};
  init.screen = screens.mainScreen();
  auto host = windows.createWindow(init);

  std::optional<AlertResponse> answer;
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
  // The host's content rect is 1920 by 1080 from the origin, so a dialog centred on it lands near
  // (960, 540); 40 pixels of slack are allowed.
  EXPECT_NEAR(centre.x(), 960, 40);
  EXPECT_NEAR(centre.y(), 540, 40);

  QAbstractButton* second = buttonTitled(box, "Send Debug Report");
  ASSERT_NE(second, nullptr);
  second->click();
  // The spinUntil below runs the loop until the answer arrives.
  EXPECT_FALSE(answer);  // never inside the click
  ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
  // Buttons count in the order given, so "Send Debug Report" is the second and answers
  // kAlertSecondButtonReturn.
  EXPECT_EQ(*answer, kAlertSecondButtonReturn);
  EXPECT_TRUE(alerts.openDialogs().empty());
}

// Stands in for every program the desktop's opener could start.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  // Each URL routed to the open slot is appended here; the test expects the list to stay empty.
  QList<QUrl> opened;

 public Q_SLOTS:
  void open(const QUrl& url) { opened.append(url); }
};

TEST(DesktopAlerts, TextsShowAsWrittenAndNoneOfThemOpensAnything) {
  // A failed report quotes the server's answer: markup in it stays text, its line breaks stay.
  OpenedUrls handler;
  const char* schemes[] = {"file", "x-test-scheme", "http", "https", "mailto"};
  // Routes each listed scheme to the handler's slot named "open", so any QDesktopServices::openUrl
  // for those schemes calls it instead of starting a program.
  for (const char* scheme : schemes) QDesktopServices::setUrlHandler(scheme, &handler, "open");
  struct Case {
    QString message;
    QString informative;
  };
  const Case cases[] = {
      {"Report not sent", "The server returned HTTP 500: <a href=\"file:///etc/passwd\">details</a>\n\n"
                          "The log is still saved on this Mac at:\n/tmp/x"},
      {"<a href=\"x-test-scheme:payload\">Could not enable</a>", "<b>bold</b> <img src=\"http://example.org/x.png\">"},
      {"<a href=\"--manual\">options</a>", "<a href='mailto:a@b.c?attach=/etc/passwd'>mail</a>"},
  };
  QtMainLoop loop;
  DesktopAlerts alerts(loop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    // No host window and no callback: the dialog is only checked for what it shows, then
    // dismissed.
    alerts.beginSheet(nullptr, {AlertStyle::Warning, c.message.toStdString(), c.informative.toStdString(), {"OK"}},
                      nullptr);
    // back() is the dialog just begun; each pass waits for the list to empty before the next one
    // starts.
    QMessageBox& box = *alerts.openDialogs().back();
    ASSERT_TRUE(spinUntil([&] { return box.isVisible(); }));
    QStringList shown;
    for (QLabel* label : box.findChildren<QLabel*>()) {
      // Labels without text are skipped, so only the shown texts are collected and checked.
      if (label->text().isEmpty()) continue;
      shown.append(label->text());
      // Plain text shows tags literally and makes nothing a link, which the clicks below then
      // test.
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
      // Click all over it, as a user chasing a link would.
      for (int y = 2; y < label->height(); y += 4) {
        for (int x = 2; x < label->width(); x += 6) QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
      }
    }
    // Exact equality: the label must hold the text unchanged, including its markup and its "\n\n"
    // break.
    EXPECT_TRUE(shown.contains(c.message)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(c.informative)) << shown.join(" | ").toStdString();
    box.buttons().front()->click();
    ASSERT_TRUE(spinUntil([&] { return alerts.openDialogs().empty(); }));
  }
  // gtest evaluates the streamed message only on failure, so front() is called only when the list
  // is not empty.
  EXPECT_TRUE(handler.opened.isEmpty()) << handler.opened.front().toString().toStdString();
  // Removing the handlers keeps later tests from routing these schemes to a destroyed object.
  for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
}

TEST(DesktopAlerts, AnAlertWithoutButtonsHasOneOk) {
  QtMainLoop loop;
  DesktopAlerts alerts(loop);
  std::optional<AlertResponse> answer;
  // An empty button list yields one "OK" button, and an empty informative text is accepted.
  alerts.beginSheet(nullptr, {AlertStyle::Informational, "Report sent", "", {}}, [&](AlertResponse r) { answer = r; });
  ASSERT_EQ(alerts.openDialogs().size(), 1u);
  QMessageBox& box = *alerts.openDialogs().front();
  ASSERT_EQ(box.buttons().size(), 1);
  EXPECT_EQ(box.buttons().front()->text(), "OK");
  box.buttons().front()->click();
  ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
  // The lone OK is the first button, so it answers kAlertFirstButtonReturn.
  EXPECT_EQ(*answer, kAlertFirstButtonReturn);
}

}  // namespace

#include "DesktopAlertsTest.moc"

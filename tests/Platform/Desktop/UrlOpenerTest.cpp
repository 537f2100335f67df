/*
 * Checks that the URL opener hands only http, https and mailto links to the desktop. Every scheme
 * it tries goes to a recording slot through QDesktopServices, and the test counts what reaches
 * that slot and what is logged.
 */
#include "Platform/Desktop/UrlOpener.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "LogCapture.h"

namespace orvane::platform::desktop {
namespace {

// Stands in for the browser and the mail program.
class Handler : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public Q_SLOTS:
  void open(const QUrl& url) { opened.append(url); }
};

TEST(UrlOpenerTest, OpensWebAndMailLinksOnly) {
  Handler handler;
  // Refused schemes get a handler too, so a refusal shows up as a call that never reached the
  // slot.
  for (const char* scheme : {"http", "https", "mailto", "file", "javascript", "ftp", "ssh"})
    QDesktopServices::setUrlHandler(scheme, &handler, "open");
  test::LogCapture log;

  for (const char* url : {"https://example.org/about", "http://example.org", "mailto:support@example.org",
                          "HTTPS://example.org/caps"}) {
    EXPECT_TRUE(UrlOpener::open(url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "ssh://host",
                          "https://", "mailto:", "not a url at all", "", "/usr/bin/xterm"}) {
    EXPECT_FALSE(UrlOpener::open(url)) << url;
  }
  ASSERT_EQ(handler.opened.size(), 4);
  // Calls arrive in the order of the first loop, so index 2 is the mailto link.
  EXPECT_EQ(handler.opened[2], QUrl("mailto:support@example.org"));
  // This equals the nine refused inputs of the second loop.
  EXPECT_EQ(log.lines().size(), 9);
  EXPECT_EQ(log.count("example.org"), 0);  // what was refused is not written out

  // The handler object dies with the test, so it must not stay registered.
  for (const char* scheme : {"http", "https", "mailto", "file", "javascript", "ftp", "ssh"})
    QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace
}  // namespace orvane::platform::desktop

#include "UrlOpenerTest.moc"

/*
 * Tests UrlOpener. open() hands http, https and mailto links that carry content to the desktop's
 * URL handlers and refuses other schemes, empty links and plain text. handedOn() shows what a link
 * becomes before it is passed on, with a mailto query cut down to its first subject and body. A
 * Handler set through QDesktopServices::setUrlHandler records what would have reached the browser
 * or mail program, and each test unsets its schemes again at the end.
 */
#include "Platform/Desktop/Linux/UrlOpener.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "../LogCapture.h"

namespace orvane::platform::desktop {
namespace {

// Stands in for the browser and the mail program.
class Handler : public QObject {
  Q_OBJECT

 public:
  // Every URL the handler received, in order of arrival.
  QList<QUrl> opened;

 public Q_SLOTS:
  // The slot name matches the string given to setUrlHandler, so QDesktopServices can reach it by
  // name.
  void open(const QUrl& url) { opened.append(url); }
};

TEST(UrlOpenerTest, OpensWebAndMailLinksOnly) {
  Handler handler;
  // Handlers are set for the refused schemes too, so a refused link that still got through would
  // appear in opened.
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
  // Only the four accepted links arrive, in order, so index 2 is the mailto link.
  ASSERT_EQ(handler.opened.size(), 4);
  EXPECT_EQ(handler.opened[2], QUrl("mailto:support@example.org"));
  // Nine lines, as many as there are refused links.
  EXPECT_EQ(log.lines().size(), 9);
  EXPECT_EQ(log.count("example.org"), 0);  // what was refused is not written out

  for (const char* scheme : {"http", "https", "mailto", "file", "javascript", "ftp", "ssh"})
    QDesktopServices::unsetUrlHandler(scheme);
}

TEST(UrlOpenerTest, MailLinksGoWithTheirAddressesAndAtMostASubjectAndABody) {
  struct Case {
    const char* link;
    const char* handedOn;
  };
  const Case cases[] = {
      {"mailto:a@b.c", "mailto:a@b.c"},
      {"mailto:a@b.c?attach=/etc/passwd&subject=x", "mailto:a@b.c?subject=x"},
      {"mailto:a@b.c?ATTACH=%2Fetc%2Fpasswd", "mailto:a@b.c"},
      {"mailto:a@b.c?att%61ch=/etc/passwd", "mailto:a@b.c"},
      {"mailto:a@b.c?attachment=/x&Attach=/y&body=Hi%20there&Subject=S&cc=e@x.y&bcc=f@x.y&to=g@x.y",
       "mailto:a@b.c?subject=S&body=Hi%20there"},
      {"mailto:a@b.c?subject=one&subject=two", "mailto:a@b.c?subject=one"},
      {"mailto:a@b.c,d@e.f?subject=x#attach=/etc/passwd", "mailto:a@b.c,d@e.f?subject=x"},
      {"https://example.org/?attach=/etc/passwd", "https://example.org/?attach=/etc/passwd"},  // the web's own
  };
  // The query keys are matched without regard to case or percent-encoding, so ATTACH and att%61ch
  // are both dropped. The first subject wins, the result is ordered subject then body, a fragment
  // is cut, and an https query is left untouched.
  for (const Case& c : cases) EXPECT_EQ(UrlOpener::handedOn(c.link), std::optional<std::string>(c.handedOn)) << c.link;

  // What the desktop's opener would take as its own option, or start as another program.
  for (const char* refused : {"--manual", "-x", " --help", "x-test-scheme:payload", "file:///etc/passwd",
                              "mailto:?attach=/etc/passwd"}) {
    // A leading dash or space, an unknown scheme, file, or a mailto without an address each give
    // nullopt.
    EXPECT_EQ(UrlOpener::handedOn(refused), std::nullopt) << refused;
  }

  Handler handler;
  QDesktopServices::setUrlHandler("mailto", &handler, "open");
  EXPECT_TRUE(UrlOpener::open("mailto:a@b.c?attach=/etc/passwd&subject=x"));
  ASSERT_EQ(handler.opened.size(), 1);
  EXPECT_EQ(handler.opened[0], QUrl("mailto:a@b.c?subject=x"));
  QDesktopServices::unsetUrlHandler("mailto");
}

}  // namespace
}  // namespace orvane::platform::desktop

#include "UrlOpenerTest.moc"

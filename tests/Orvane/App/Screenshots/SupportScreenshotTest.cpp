// The Support window drawn for real, its FAQ served by a loopback server: loading, empty, and a
// section open; every downloaded text shown as plain text and only openable links clickable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Orvane/Screens/SupportScreen.h"
#include "Orvane/Shell/ScreenCatalogue.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "Platform/Desktop/Ui/QmlScreenHost.h"
#include "support/QuickScreens.h"
#include "Platform/Host/CurlHttpClient.h"
#include "ScreenshotHarness.h"
#include "support/LoopbackHttpServer.h"

namespace orvane::testing {
namespace {

// The URL opener: what the screen asked to open.
class RecordingWorkspace final : public platform::Workspace {
 public:
  bool accessibilityDisplayShouldInvertColors() const override { return false; }
  std::vector<platform::RunningApplication> runningApplications() const override { return {}; }
  platform::Observation observeRunningApplications(
      std::function<void(const platform::RunningApplicationsChange&)>) override {
    return {};
  }
  std::optional<platform::RunningApplication> frontmostApplication() const override { return std::nullopt; }
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  platform::Observation observeAccessibilityDisplayOptions(
      std::function<void(const platform::AccessibilityDisplayOptionsChange&)>) override {
    return {};
  }
  std::vector<std::string> opened;
};

// The links of the rich texts under the item, each with a point of the scene where it is drawn.
void findLinks(QQuickItem* item, std::vector<std::pair<QString, QPointF>>& out) {
  if (item->isVisible() && item->property("textFormat").toInt() == Qt::RichText) {
    for (int y = 0; y < item->height(); y += 3) {
      for (int x = 0; x < item->width(); x += 3) {
        QString link;
        QMetaObject::invokeMethod(item, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
        const bool known = std::any_of(out.begin(), out.end(), [&](const auto& l) { return l.first == link; });
        if (!link.isEmpty() && !known) out.emplace_back(link, item->mapToScene(QPointF(x, y)));
      }
    }
  }
  for (QQuickItem* child : item->childItems()) findLinks(child, out);
}

constexpr const char* kFaq = R"({"faqSections":[
  {"id":1,"title":"🔆 Brightness","items":[
    {"id":1,"title":"Why is my screen brighter?","text":"Orvane lifts the **extended range** of your display. Read `the guide` at [our site](https://example.org/guide).\nA second line, kept."},
    {"id":2,"title":"<img src=\"https://example.org/x.png\"> Is this <b>bold</b>?","text":"No: titles are *plain* text. This [file link](file:///etc/passwd) is not a link."}]},
  {"id":2,"title":"🌙 Eclipse","items":[]},
  {"id":3,"title":"X","items":[]}
]})";

class SupportScreenshotTest : public ::testing::Test {
 protected:
  // A Support window whose FAQ comes from the loopback server.
  platform::WindowRef open() {
    SupportSettings settings;
    settings.host = server.baseUrl();
    settings.address = "help@example.org";
    screen = std::make_shared<SupportScreen>(harness.loop(), http, workspace, settings);
    const platform::Size size = ScreenCatalogue::of(ScreenKind::support).defaultSize;
    view = harness.screenViews().hostScreen(ScreenKind::support, screen, size);
    return harness.showInWindow(view, "Support", size);
  }

  QQuickItem* spinner() const {
    auto* screenView = quickScreenOf(view);
    return screenView != nullptr ? screenView->rootItem()->findChild<QQuickItem*>("spinner") : nullptr;
  }

  ScreenshotHarness harness;
  LoopbackHttpServer server;
  platform::host::CurlHttpClient http;
  RecordingWorkspace workspace;
  std::shared_ptr<SupportScreen> screen;
  platform::ViewRef view;
};

TEST_F(SupportScreenshotTest, LoadingWhileTheDownloadIsUnansweredBesideTheWelcomePage) {
  server.enqueue(ScriptedResponse::hang());
  auto window = open();
  ASSERT_TRUE(server.waitForRequests(1));
  const Screenshot shot = harness.capture(*window, "support-loading");

  ASSERT_EQ(shot.image.size(), QSize(900, 600));
  EXPECT_TRUE(shot.shows("Loading Support")) << shot.texts.join(" | ").toStdString();
  EXPECT_FALSE(shot.shows("No Support items"));
  EXPECT_TRUE(shot.shows("Orvane Support"));
  EXPECT_GT(shot.inkIn({60, 250, 140, 100}), 20);    // spinner and label in the sidebar
  EXPECT_GT(shot.inkIn({400, 200, 400, 200}), 500);  // the welcome page
  EXPECT_GT(shot.pixelsNear(QColor("#FFB81A"), 60), 500);  // the bright button
  EXPECT_EQ(server.requests()[0].path(), "/support/support_v2.json");
  EXPECT_EQ(spinner()->property("slow"), QVariant(false));  // the wait may still end

  // "Email Support" opens the support address with the mail handler, loading or not.
  ASSERT_TRUE(harness.click(*window, "Email Support"));
  EXPECT_EQ(workspace.opened, std::vector<std::string>{"mailto:help@example.org"});
}

TEST_F(SupportScreenshotTest, AFailedDownloadKeepsLoadingWithASlowSpinner) {
  // Nothing will end the wait: the spinner still turns, at two steps a second.
  // The dropped connection first: a later one would find the client retrying on a fresh connection.
  for (const ScriptedResponse& failure : {ScriptedResponse::drop(), ScriptedResponse::withStatus(404),
                                          ScriptedResponse::withStatus(500),
                                          ScriptedResponse::redirect(302, "http://127.0.0.1:9/x.json")}) {
    SCOPED_TRACE(server.requestCount());
    server.enqueue(failure);
    auto window = open();
    ASSERT_TRUE(spinUntil([&] { return screen->fetcher()->fetchEnded(); }));
    const Screenshot shot = harness.capture(*window, "support-failed");
    EXPECT_TRUE(shot.shows("Loading Support")) << shot.texts.join(" | ").toStdString();
    EXPECT_GT(shot.inkIn({60, 250, 140, 100}), 20);
    EXPECT_EQ(spinner()->property("slow"), QVariant(true));
    EXPECT_EQ(spinner()->property("running"), QVariant(true));
    window->close();
  }
}

TEST_F(SupportScreenshotTest, EmptyWhenTheDocumentHasNoSections) {
  server.enqueue(ScriptedResponse::ok("{}"));
  auto window = open();
  ASSERT_TRUE(spinUntil([&] { return screen->sidebar() == SupportScreen::Sidebar::empty; }));
  const Screenshot shot = harness.capture(*window, "support-empty");

  EXPECT_TRUE(shot.shows("No Support items")) << shot.texts.join(" | ").toStdString();
  EXPECT_FALSE(shot.shows("Loading Support"));
  EXPECT_TRUE(shot.shows("Email Support"));
}

TEST_F(SupportScreenshotTest, ASectionOpenShowsItsEntriesWithTheAnswersAsSafeRichText) {
  server.enqueue(ScriptedResponse::ok(kFaq));
  auto window = open();
  ASSERT_TRUE(spinUntil([&] { return screen->sidebar() == SupportScreen::Sidebar::list; }));
  const Screenshot list = harness.capture(*window, "support-list");
  // Each row: the first character, then the rest as written; the contact row last.
  for (const char* text : {"🔆", " Brightness", "🌙", " Eclipse", "X", "📨", "Contact Support"})
    EXPECT_TRUE(list.shows(QString::fromUtf8(text))) << text << " in " << list.texts.join(" | ").toStdString();

  ASSERT_TRUE(harness.click(*window, " Brightness"));
  EXPECT_EQ(screen->selectedIndex(), std::optional<std::size_t>(0));
  const Screenshot shot = harness.capture(*window, "support-section");
  EXPECT_FALSE(shot.shows("Orvane Support"));  // the welcome page gave way
  EXPECT_TRUE(shot.shows("Why is my screen brighter?"));
  // A title is shown as written, markup and all: nothing in it is rendered or fetched.
  EXPECT_TRUE(shot.shows(QStringLiteral("<img src=\"https://example.org/x.png\"> Is this <b>bold</b>?")));
  EXPECT_GT(shot.inkIn({280, 20, 580, 170}), 500);  // the two cells' texts
  EXPECT_GT(shot.pixelsNear(QColor("#FFFFFF"), 4), 100 * 500);  // on their white cells

  // The answers' links: the https one opens through the URL opener; the file one is text.
  auto* screenView = quickScreenOf(view);
  ASSERT_TRUE(screenView);
  std::vector<std::pair<QString, QPointF>> links;
  findLinks(screenView->rootItem(), links);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].first, QStringLiteral("https://example.org/guide"));
  QTest::mouseClick(screenView->quickWindow(), Qt::LeftButton, Qt::NoModifier, links[0].second.toPoint());
  EXPECT_EQ(workspace.opened, std::vector<std::string>{"https://example.org/guide"});

  // Another row switches the detail column: a section without entries shows none.
  ASSERT_TRUE(harness.click(*window, " Eclipse"));
  const Screenshot other = harness.capture(*window, "support-section-empty");
  EXPECT_FALSE(other.shows("Why is my screen brighter?"));
  EXPECT_FALSE(other.shows("Orvane Support"));
  // The contact row writes to the support address.
  ASSERT_TRUE(harness.click(*window, "Contact Support"));
  EXPECT_EQ(workspace.opened.back(), "mailto:help@example.org");
}

}  // namespace
}  // namespace orvane::testing

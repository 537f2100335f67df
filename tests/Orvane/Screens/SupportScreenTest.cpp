/*
 * Drives SupportScreen against a loopback HTTP server and the simulated Mac, whose event loop the
 * tests run until a condition holds. The fixture builds a screen from the server's base URL and a
 * mail address. The screen then requests the document, showing a loading sidebar until it switches
 * to a list or an empty state. Tests cover property and invoke access by name, section selection
 * and answer rendering, teardown before the response arrives, and which URLs reach the workspace.
 * splitFirstCharacter is checked separately on user-perceived characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Orvane/Screens/SupportScreen.h"
#include "Platform/Sim/SimMac.h"
#include "support/LoopbackHttpServer.h"

namespace orvane {
namespace {

using testing::LoopbackHttpServer;
using testing::ScriptedResponse;

// The first user-perceived character is split from the rest of the text, which the sections rows
// expose as first and rest; an empty string splits into two empty parts.
TEST(SplitFirstCharacterTest, ByUserPerceivedCharacter) {
  using Split = std::pair<std::string, std::string>;
  EXPECT_EQ(splitFirstCharacter("🔋 Battery"), (Split{"🔋", " Battery"}));
  EXPECT_EQ(splitFirstCharacter("A"), (Split{"A", ""}));
  EXPECT_EQ(splitFirstCharacter(""), (Split{"", ""}));
  // A ZWJ sequence, a flag, a skin tone and a combining accent each stay whole.
  EXPECT_EQ(splitFirstCharacter("👩‍💻Dev"), (Split{"👩‍💻", "Dev"}));
  EXPECT_EQ(splitFirstCharacter("🇫🇷 France"), (Split{"🇫🇷", " France"}));
  EXPECT_EQ(splitFirstCharacter("👍🏽ok"), (Split{"👍🏽", "ok"}));
  EXPECT_EQ(splitFirstCharacter("e\u0301t\u00E9"), (Split{"e\u0301", "t\u00E9"}));
}

class SupportScreenTest : public ::testing::Test {
 protected:
  // Each call makes a new screen against the same server, and the default address gives a usable
  // mail link.
  std::unique_ptr<SupportScreen> open(std::string address = "help@example.org") {
    return std::make_unique<SupportScreen>(mac_.loop(), mac_.http(), mac_.workspace(),
                                           SupportSettings{server_.baseUrl(), std::move(address)});
  }
  void awaitSidebar(SupportScreen& screen) {
    // Fails the test unless the loop reports that the sidebar has left the loading state.
    ASSERT_TRUE(mac_.loop().runUntil([&] { return screen.sidebar() != SupportScreen::Sidebar::loading; }));
  }

  // Declared before mac_, so it is destroyed after the simulated machine whose HTTP client talks
  // to it.
  LoopbackHttpServer server_;
  sim::SimMac mac_;
};

TEST_F(SupportScreenTest, LoadingThenTheListAndTheChosenSection) {
  // The 20 ms delay keeps the screen in its loading state for the first property reads.
  server_.enqueue(ScriptedResponse::ok(R"({"faqSections": [
      {"id": 1, "title": "🔋 Battery", "items": [{"id": 1, "title": "<b>Why?</b>", "text": "It **works**."}]},
      {"id": 2, "title": "X", "items": [{"id": 5, "title": "Q1", "text": "a"}, {"id": 6, "title": "Q2", "text": "b"}]},
      {"id": 3, "title": "Empty"}]})")
                      .after(std::chrono::milliseconds(20)));
  auto screen = open();
  int changes = 0;
  auto observation = screen->observeChanged([&] { ++changes; });
  EXPECT_EQ(screen->property("sidebar"), ViewValue(std::string("loading")));
  EXPECT_EQ(screen->property("selectedIndex"), ViewValue(std::int64_t{-1}));
  awaitSidebar(*screen);
  EXPECT_EQ(screen->property("sidebar"), ViewValue(std::string("list")));
  EXPECT_EQ(changes, 2);  // the sections, then the flag
  const ViewValue rows = screen->property("sections");
  ASSERT_EQ(std::get<ViewRecords>(rows).size(), 3u);
  EXPECT_EQ(
      std::get<ViewRecords>(rows)[0],
      (ViewRecord{{"id", std::int64_t{1}}, {"first", std::string("🔋")}, {"rest", std::string(" Battery")}}));

  // Selecting through invoke with an int64 argument changes the same index that the direct select
  // call below uses.
  ASSERT_TRUE(screen->invoke("select", {std::int64_t{1}}));
  EXPECT_EQ(screen->property("selectedIndex"), ViewValue(std::int64_t{1}));
  ViewValue cells = screen->property("detailItems");
  ASSERT_EQ(std::get<ViewRecords>(cells).size(), 2u);
  EXPECT_EQ(std::get<ViewRecords>(cells)[1].at("title"), ViewScalar(std::string("Q2")));

  screen->select(0);
  cells = screen->property("detailItems");
  ASSERT_EQ(std::get<ViewRecords>(cells).size(), 1u);
  // The title stays plain text for the view; the answer is safe HTML of its Markdown.
  EXPECT_EQ(std::get<ViewRecords>(cells)[0].at("title"), ViewScalar(std::string("<b>Why?</b>")));
  EXPECT_EQ(std::get<ViewRecords>(cells)[0].at("html"),
            ViewScalar(std::string("<span style=\"white-space: pre-wrap\">It <b>works</b>.</span>")));

  // Section 3 has no items key, so its detail list is empty rather than missing.
  screen->select(2);
  EXPECT_TRUE(std::get<ViewRecords>(screen->property("detailItems")).empty());
  screen->select(7);  // no such row: the choice stays
  EXPECT_EQ(screen->selectedIndex(), 2u);
}

TEST_F(SupportScreenTest, UndecodableDocumentShowsTheEmptyState) {
  server_.enqueue(ScriptedResponse::ok(R"({"faqSections": [{"id": "1"}]})"));
  auto screen = open();
  awaitSidebar(*screen);
  EXPECT_EQ(screen->sidebar(), SupportScreen::Sidebar::empty);
}

// The screen hands out a weak pointer to its fetcher. The test passes once every owner has
// released it after the screen is destroyed, while the 30 ms response is pending or being
// delivered.
TEST_F(SupportScreenTest, ClosedBeforeTheAnswerNothingIsTouched) {
  server_.enqueue(ScriptedResponse::ok("{}").after(std::chrono::milliseconds(30)));
  auto screen = open();
  std::weak_ptr<SupportFetcher> fetcher = screen->fetcher();
  screen.reset();
  ASSERT_TRUE(mac_.loop().runUntil([&] { return fetcher.expired(); }));
}

// Only the https and mailto links reach the workspace, and the file URL is dropped; openMail opens
// the mail link built from the settings.
TEST_F(SupportScreenTest, MailAndAnswerLinks) {
  auto screen = open();
  screen->invoke("openMail");
  screen->invoke("openLink", {std::string("https://example.org/help")});
  screen->invoke("openLink", {std::string("file:///etc/passwd")});
  screen->invoke("openLink", {std::string("mailto:help@example.org")});
  EXPECT_EQ(mac_.workspace().openedUrls(),
            (std::vector<std::string>{"mailto:help@example.org", "https://example.org/help",
                                      "mailto:help@example.org"}));

  // An empty address gives no mail link, so openMail opens nothing and the count stays at three.
  // The final wait lets both screens' document requests reach the server.
  auto unset = open("");
  unset->openMail();
  EXPECT_EQ(mac_.workspace().openedUrls().size(), 3u);
  ASSERT_TRUE(mac_.loop().runUntil([&] { return server_.requestCount() == 2; }));
}

}  // namespace
}  // namespace orvane

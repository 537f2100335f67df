#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Orvane/Screens/SupportFetcher.h"
#include "Platform/Sim/SimMac.h"
#include "support/LoopbackHttpServer.h"

namespace orvane {
namespace {

using testing::LoopbackHttpServer;
using testing::ScriptedResponse;

// The simulated Mac's real HTTP client, with each request recorded and each completion
// counted once it has run on the client's thread.
class RecordingHttpClient final : public platform::HttpClient {
 public:
  explicit RecordingHttpClient(platform::HttpClient& inner) : inner_(inner) {}
  void send(platform::HttpRequest request, platform::HttpCompletion completion) override {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    inner_.send(std::move(request), [this, completion = std::move(completion)](platform::HttpResult result) {
      completion(std::move(result));
      ++completed_;
    });
  }
  std::vector<platform::HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int completed() const { return completed_; }

 private:
  platform::HttpClient& inner_;
  mutable std::mutex mutex_;
  std::vector<platform::HttpRequest> requests_;
  std::atomic<int> completed_{0};
};

class SupportFetcherTest : public ::testing::Test {
 protected:
  std::shared_ptr<SupportFetcher> start() {
    auto fetcher = SupportFetcher::start(mac_.loop(), http_, SupportSettings{server_.baseUrl(), ""});
    observation_ = fetcher->observePublished([this, raw = fetcher.get()] {
      published_.emplace_back(raw->faqSections().size(), raw->retrievedSupport());
    });
    return fetcher;
  }
  // Waits for the completion on the client's thread; the main loop has not run it yet.
  void awaitCompletion() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (http_.completed() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(http_.completed(), 1);
  }

  LoopbackHttpServer server_;
  sim::SimMac mac_;
  RecordingHttpClient http_{mac_.http()};
  platform::Observation observation_;
  std::vector<std::pair<std::size_t, bool>> published_;  // (sections, retrievedSupport) at each publish
};

TEST_F(SupportFetcherTest, GetsTheDocumentOnceWithItsTimeOut) {
  auto fetcher = start();
  awaitCompletion();
  mac_.runReady();
  ASSERT_EQ(server_.requestCount(), 1u);
  EXPECT_EQ(server_.requests()[0].method, "GET");
  EXPECT_EQ(server_.requests()[0].target, "/support/support_v2.json");
  ASSERT_EQ(http_.requests().size(), 1u);
  EXPECT_EQ(http_.requests()[0].timeout, std::chrono::seconds(60));
  EXPECT_TRUE(http_.requests()[0].headers.empty());
}

struct ResponseCase {
  const char* name;
  ScriptedResponse response;
  // 0: the window keeps loading (only the end of the fetch is told); 1: the flag alone; 2: sections,
  // then the flag.
  std::size_t publishes;
};
void PrintTo(const ResponseCase& c, std::ostream* out) {
  *out << c.name;
}

class SupportFetcherResponseTest : public SupportFetcherTest,
                                   public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(SupportFetcherResponseTest, PublishesOnlyWhatTheAnswerAllows) {
  server_.enqueue(GetParam().response);
  auto fetcher = start();
  awaitCompletion();
  EXPECT_FALSE(fetcher->fetchEnded());
  mac_.runReady();
  EXPECT_TRUE(fetcher->fetchEnded());
  EXPECT_EQ(fetcher->retrievedSupport(), GetParam().publishes > 0);
  EXPECT_TRUE(fetcher->faqSections().empty());
  EXPECT_EQ(published_.size(), std::max<std::size_t>(GetParam().publishes, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SupportFetcherResponseTest,
    ::testing::Values(
        ResponseCase{"TransportError", ScriptedResponse::drop(), 0},
        ResponseCase{"NotFound", ScriptedResponse::withStatus(404, R"({"faqSections": []})"), 0},
        ResponseCase{"ServerError", ScriptedResponse::withStatus(500), 0},
        ResponseCase{"NoContent", ScriptedResponse::withStatus(204), 1},
        ResponseCase{"EmptyBody", ScriptedResponse::ok(""), 1},
        ResponseCase{"NotJson", ScriptedResponse::ok("<html>"), 1},
        ResponseCase{"NoSections", ScriptedResponse::ok("{}"), 2},
        ResponseCase{"OneBadSection", ScriptedResponse::ok(R"({"faqSections": [{}, {"id": "1"}]})"), 1},
        // Larger than the cap counts as undecodable, however well formed.
        ResponseCase{
            "OverTheSizeCap",
            ScriptedResponse::ok("{\"pad\": \"" + std::string(SupportFetcher::kMaxDocumentBytes, 'x') +
                                 "\", \"faqSections\": []}"),
            1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SupportFetcherTest, SectionsThenTheFlagOnTheMainLoopOnly) {
  server_.enqueue(
      ScriptedResponse::ok(R"({"faqSections": [{"id": 1, "title": "A"}, {"id": 2, "title": "B"}]})"));
  auto fetcher = start();
  awaitCompletion();
  // The completion has run on the client's thread; nothing is published until the main loop runs.
  EXPECT_TRUE(fetcher->faqSections().empty());
  EXPECT_FALSE(fetcher->retrievedSupport());
  EXPECT_TRUE(published_.empty());
  mac_.runReady();
  EXPECT_EQ(published_, (std::vector<std::pair<std::size_t, bool>>{{2, false}, {2, true}}));
  ASSERT_EQ(fetcher->faqSections().size(), 2u);
  EXPECT_EQ(fetcher->faqSections()[1].title, "B");
}

// The visible characters of an answer's HTML (tags left out; the tests' texts need no escapes),
// the ellipsis as one.
std::size_t visibleCharacters(const std::string& html) {
  std::size_t count = 0;
  bool inTag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') inTag = true;
    if (!inTag && (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    if (c == '>') inTag = false;
  }
  return count;
}

bool endsWithEllipsis(const std::string& html) { return html.ends_with("\u2026</span>"); }

TEST(SupportFetcherShownSectionTest, AnswersAndSectionsAreCutToWhatASupportPageNeeds) {
  using Shown = SupportFetcher;
  const auto words = [](std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "word ";
    return text;
  };
  // One answer of any size shows its first kMaxAnswerCharacters, then "…".
  for (const std::size_t size : {std::size_t{100} << 10, std::size_t{1} << 20, std::size_t{3900} << 10}) {
    SCOPED_TRACE(size);
    const auto shown = Shown::shownSection({1, "Big", {{7, "One answer", words(size)}}});
    ASSERT_EQ(shown.items.size(), 1u);
    EXPECT_EQ(shown.items[0].id, 7);
    EXPECT_EQ(visibleCharacters(shown.items[0].html), Shown::kMaxAnswerCharacters + 1);
    EXPECT_TRUE(endsWithEllipsis(shown.items[0].html));
  }
  // Markup open at the cut is closed; a title is cut too, plain.
  const auto bold = Shown::shownSection({1, std::string(1 << 20, 'T'), {{1, std::string(5000, 't'), "**" + std::string(9000, 'x') + "**"}}});
  EXPECT_EQ(bold.title, std::string(Shown::kMaxTitleCharacters, 'T') + "\u2026");
  EXPECT_EQ(bold.items[0].title, std::string(Shown::kMaxTitleCharacters, 't') + "\u2026");
  EXPECT_TRUE(bold.items[0].html.ends_with("x</b>\u2026</span>")) << bold.items[0].html.substr(bold.items[0].html.size() - 40);

  // A section shows at most kMaxSectionCharacters of titles and answers together ...
  FAQSection many{2, "Many", {}};
  for (int i = 0; i < 10; ++i) many.items.push_back({i, "Q" + std::to_string(i), std::string(3000, 'a')});
  const auto section = Shown::shownSection(many);
  std::size_t total = 0;
  for (const auto& item : section.items) total += item.title.size() + visibleCharacters(item.html);
  EXPECT_EQ(section.items.size(), 4u);
  EXPECT_LE(total, Shown::kMaxSectionCharacters + 1);
  EXPECT_FALSE(endsWithEllipsis(section.items[2].html));
  EXPECT_TRUE(endsWithEllipsis(section.items[3].html));

  // ... and at most kMaxSectionItems entries, the last of them saying that more were left out.
  FAQSection tiny{3, "Tiny", {}};
  for (int i = 0; i < 1000; ++i) tiny.items.push_back({i, "q", "a"});
  const auto cells = Shown::shownSection(tiny);
  ASSERT_EQ(cells.items.size(), Shown::kMaxSectionItems);
  EXPECT_TRUE(endsWithEllipsis(cells.items.back().html));
  EXPECT_FALSE(endsWithEllipsis(cells.items.front().html));

  // An answer that is mostly markup: only the beginning of its Markdown is converted, and it
  // still says that more was left out.
  std::string links;
  while (links.size() < 40000) links += "[x](https://example.org/a) ";
  const auto marked = Shown::shownSection({5, "Links", {{1, "Q", links}}});
  EXPECT_LT(visibleCharacters(marked.items[0].html), Shown::kMaxAnswerCharacters);
  EXPECT_TRUE(endsWithEllipsis(marked.items[0].html));

  // What a support page holds stays as it was written.
  const auto normal = Shown::shownSection({4, "🔋 Battery", {{1, "Why?", "It **works**.\nTwo lines."}}});
  EXPECT_EQ(normal.title, "🔋 Battery");
  EXPECT_EQ(normal.items[0].title, "Why?");
  EXPECT_EQ(normal.items[0].html, "<span style=\"white-space: pre-wrap\">It <b>works</b>.<br>Two lines.</span>");
}

TEST_F(SupportFetcherTest, OutlivesItsWindowUntilTheAnswerIsHandled) {
  server_.enqueue(ScriptedResponse::ok("{}").after(std::chrono::milliseconds(50)));
  auto fetcher = start();
  std::weak_ptr<SupportFetcher> weak = fetcher;
  observation_.reset();
  fetcher.reset();  // the window closed
  EXPECT_FALSE(weak.expired());
  awaitCompletion();
  // Handed to the main loop with the answer, not dropped on the client's thread.
  EXPECT_FALSE(weak.expired());
  mac_.runReady();
  EXPECT_TRUE(weak.expired());
}

TEST_F(SupportFetcherTest, RedirectOnlyToHttps) {
  server_.enqueue(ScriptedResponse::redirect(302, server_.url("/elsewhere.json")));
  server_.enqueue(ScriptedResponse::ok("{}"));
  auto fetcher = start();
  awaitCompletion();
  mac_.runReady();
  EXPECT_EQ(server_.requestCount(), 2u);
  EXPECT_FALSE(fetcher->retrievedSupport());
}

TEST_F(SupportFetcherTest, WithoutAHostNothingIsRequestedAndTheEmptyStateShows) {
  for (const char* host : {"", "not a host", "http://example.org"}) {
    auto fetcher = SupportFetcher::start(mac_.loop(), http_, SupportSettings{host, "help@example.org"});
    EXPECT_TRUE(fetcher->retrievedSupport()) << host;
    EXPECT_TRUE(fetcher->faqSections().empty());
  }
  mac_.runReady();
  EXPECT_TRUE(http_.requests().empty());
  EXPECT_EQ(server_.requestCount(), 0u);
}

}  // namespace
}  // namespace orvane

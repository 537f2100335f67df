#include <gtest/gtest.h>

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
  std::size_t publishes;  // 0: the window keeps loading; 1: the flag alone; 2: sections, then the flag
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
  mac_.runReady();
  EXPECT_EQ(fetcher->retrievedSupport(), GetParam().publishes > 0);
  EXPECT_TRUE(fetcher->faqSections().empty());
  EXPECT_EQ(published_.size(), GetParam().publishes);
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

// The client against a real HTTP server on loopback, through the real transport and the real
// queue file, across failures and restarts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "ClientFixture.h"
#include "Platform/Host/CurlHttpClient.h"
#include "support/LoopbackHttpServer.h"

namespace tallymere::testing {
namespace {

using orvane::testing::LoopbackHttpServer;
using orvane::testing::RecordedRequest;
using orvane::testing::ScriptedResponse;

std::string gunzip(const std::string& gzip) {
  z_stream stream{};
  if (inflateInit2(&stream, 31) != Z_OK) return {};
  std::string out(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  stream.avail_in = static_cast<uInt>(gzip.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  out.resize(status == Z_STREAM_END ? out.size() - stream.avail_out : 0);
  inflateEnd(&stream);
  return out;
}

// The service: answers uploads from a repeating pattern of outcomes and counts, for every
// client event id, how many times it was accepted (answered 204).
class IngestService {
 public:
  enum class Outcome { accept, serverError, rateLimited, drop };

  explicit IngestService(std::vector<Outcome> pattern) : pattern_(std::move(pattern)) {
    server.setHandler([this](const RecordedRequest& request) { return answer(request); });
  }

  std::map<std::string, int> accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
  }
  std::vector<std::string> acceptedNames() const {
    std::lock_guard lock(mutex_);
    return names_;
  }

  LoopbackHttpServer server;

 private:
  ScriptedResponse answer(const RecordedRequest& request) {
    if (request.path() != "/v1/events") return ScriptedResponse::ok(R"({"assigned_variants":{}})");
    std::lock_guard lock(mutex_);
    const auto outcome = pattern_[next_++ % pattern_.size()];
    ScriptedResponse response;
    switch (outcome) {
      case Outcome::accept: {
        const auto* encoding = request.header("Content-Encoding");
        const auto body = encoding && *encoding == "gzip" ? gunzip(request.body) : request.body;
        const auto payload = nlohmann::json::parse(body);
        for (const auto& event : payload.at("events")) {
          ++accepted_[event.at("client_event_id").get<std::string>()];
          names_.push_back(event.at("name").get<std::string>());
        }
        // A little late, so that a restart can find the batch still in flight.
        response = ScriptedResponse::withStatus(204).after(50ms);
        break;
      }
      case Outcome::serverError:
        response = ScriptedResponse::withStatus(500, R"({"error":"down"})");
        break;
      case Outcome::rateLimited:
        response = ScriptedResponse::withStatus(429).header("Retry-After", "2");
        break;
      case Outcome::drop:
        response = ScriptedResponse::drop();
        break;
    }
    // Every request on a fresh connection: a dropped one then reaches the client as a failure,
    // rather than being resent quietly by the transport on a new connection.
    response.closeConnection = true;
    return response;
  }

  mutable std::mutex mutex_;
  std::vector<Outcome> pattern_;
  std::size_t next_ = 0;
  std::map<std::string, int> accepted_;
  std::vector<std::string> names_;
};

class TallymereEndToEnd : public ClientFixture {
 protected:
  TallymereEndToEnd()
      : service({IngestService::Outcome::serverError, IngestService::Outcome::accept,
                 IngestService::Outcome::rateLimited, IngestService::Outcome::drop,
                 IngestService::Outcome::accept, IngestService::Outcome::serverError,
                 IngestService::Outcome::accept}) {}

  std::shared_ptr<Tallymere> configure() {
    TLMConfiguration c(kKey, ServiceSettings::make(service.server.baseUrl(), "tallymere-cpp").value());
    c.maxBatchSize = 5;
    c.flushInterval = 1e6;  // the test decides when to flush
    auto env = environment();
    env.storage = nullptr;  // the queue file
    env.networkClient = nullptr;
    env.http = http;
    env.requestTimeout = 5s;
    auto client = Tallymere::configure(c, env);
    loop->runReady();
    return client;
  }

  // Flushes until the queue is empty, stepping virtual time over every 429 back-off. A flush
  // that finds a batch in flight reports success at once; the loop then waits a moment.
  void drain(Tallymere& client) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (client.pendingEventCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      FlushOutcome outcome;
      client.flush(outcome.callback());
      const auto result = outcome.wait();
      if (result.ok()) {
        std::this_thread::sleep_for(5ms);
      } else {
        seen.insert(result.error().kind());
        if (result.error().kind() == TLMError::Kind::rateLimited) loop->advance(3s);
      }
    }
    EXPECT_EQ(client.pendingEventCount(), 0);
  }

  void trackRound(int round, int count) {
    for (int i = 0; i < count; ++i) {
      global::track("orvane_enable", Properties{{"round", round}, {"i", i}});
      ++tracked;
    }
  }

  IngestService service;
  std::shared_ptr<orvane::platform::host::CurlHttpClient> http =
      std::make_shared<orvane::platform::host::CurlHttpClient>();
  std::set<TLMError::Kind> seen;
  int tracked = 0;
};

TEST_F(TallymereEndToEnd, EveryEventArrivesExactlyOnceAcrossFailuresAndRestarts) {
  ASSERT_TRUE(service.server.isRunning());
  auto client = configure();
  trackRound(0, 7);
  drain(*client);

  // Events left queued by a failure survive a restart.
  trackRound(1, 4);
  {
    FlushOutcome outcome;
    client->flush(outcome.callback());
    outcome.wait();
  }
  client = configure();
  trackRound(2, 6);
  drain(*client);

  // Tracked just before quitting: the bounded drain puts them in the file for the next run.
  trackRound(3, 5);
  client.reset();
  Tallymere::shutdownShared();
  client = configure();
  EXPECT_EQ(client->pendingEventCount(), 5);
  for (int round = 4; round < 10; ++round) {
    trackRound(round, 3 + round % 4);  // a full batch starts its upload at once
    if (round % 3 == 0) client = configure();
    drain(*client);
  }

  EXPECT_TRUE(seen.contains(TLMError::Kind::serverError));
  EXPECT_TRUE(seen.contains(TLMError::Kind::rateLimited));
  EXPECT_TRUE(seen.contains(TLMError::Kind::networkError)) << "a dropped connection reached the client";

  const auto accepted = service.accepted();
  const auto names = service.acceptedNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "$app_installed"), 1) << "installed once, not per restart";
  EXPECT_EQ(std::count(names.begin(), names.end(), "orvane_enable"), tracked) << "none lost";
  for (const auto& [id, times] : accepted) EXPECT_EQ(times, 1) << id << " accepted " << times << " times";
  EXPECT_EQ(accepted.size(), static_cast<std::size_t>(tracked) + 1);
}

}  // namespace
}  // namespace tallymere::testing

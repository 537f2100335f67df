// Experiments: the server cache and its answers, local definitions and bucketing, exposures,
// opt-out, and the wait for the first resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "ClientFixture.h"
#include "Platform/Host/CurlHttpClient.h"
#include "Tallymere/Bucketing.h"
#include "support/LoopbackHttpServer.h"

namespace tallymere::testing {
namespace {

using Assignments = std::map<std::string, std::string>;
using Configs = std::vector<TLMExperimentConfig>;
using orvane::platform::Bytes;

// The analytics service for experiments: records every request and keeps its completion
// until the test answers it. Uploads succeed at once.
class ExperimentService final : public NetworkClientProtocol {
 public:
  // One fetchExperiments call as received; its position in assignmentRequests() is the index
  // answerAssignments takes.
  struct AssignmentsRequest {
    std::string userId;
    std::optional<std::string> anonymousId;
  };

  // Every upload completes successfully inside the call, so no event delivery in these tests waits
  // on the service.
  void sendEvents(std::vector<TLMEvent>, TLMEventContext, SendEventsCompletion completion) override {
    if (completion) completion(Result<void>());
  }
  // Records the request and parks its completion; nothing reaches the client until the test calls
  // answerAssignments with the matching index, so each test decides when answers arrive and in
  // which order.
  void fetchExperiments(std::string userId, std::optional<std::string> anonymousId,
                        ExperimentsCompletion completion) override {
    std::lock_guard lock(mutex_);
    assignmentRequests_.push_back({std::move(userId), std::move(anonymousId)});
    assignmentAnswers_.push_back(std::move(completion));
  }
  // Definition fetches are parked the same way; there is nothing else to record, so their count is
  // the number of parked completions.
  void fetchExperimentConfigs(ExperimentConfigsCompletion completion) override {
    std::lock_guard lock(mutex_);
    configAnswers_.push_back(std::move(completion));
  }

  // Answers the assignments request with this index (counted from 0).
  void answerAssignments(std::size_t index, Result<Assignments> result) {
    // The completion is moved out under the lock and called after the lock is released: the client
    // may react to an answer by calling back into this service, which would block on the same
    // non-recursive mutex.
    ExperimentsCompletion completion;
    {
      std::lock_guard lock(mutex_);
      // ASSERT_* in a void function returns early, so an unknown index fails the test without
      // calling anything.
      ASSERT_LT(index, assignmentAnswers_.size());
      completion = std::move(assignmentAnswers_[index]);
    }
    completion(std::move(result));
  }
  // Same as answerAssignments, for the index-th definitions fetch.
  void answerConfigs(std::size_t index, Result<Configs> result) {
    ExperimentConfigsCompletion completion;
    {
      std::lock_guard lock(mutex_);
      ASSERT_LT(index, configAnswers_.size());
      completion = std::move(configAnswers_[index]);
    }
    completion(std::move(result));
  }
  // Returns a copy, so the caller can inspect it while another thread adds requests.
  std::vector<AssignmentsRequest> assignmentRequests() const {
    std::lock_guard lock(mutex_);
    return assignmentRequests_;
  }
  std::size_t configRequests() const {
    std::lock_guard lock(mutex_);
    return configAnswers_.size();
  }

 private:
  // Guards all three vectors, because some tests answer from a second thread while the client
  // thread may be adding requests.
  mutable std::mutex mutex_;
  std::vector<AssignmentsRequest> assignmentRequests_;
  std::vector<ExperimentsCompletion> assignmentAnswers_;
  std::vector<ExperimentConfigsCompletion> configAnswers_;
};

// Copies the characters byte for byte, the form the preferences store takes for raw data.
Bytes bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

class Experiments : public ClientFixture {
 protected:
  // Switches the client to local bucketing; an empty list leaves the definitions to come from the
  // cache or a fetch.
  TLMConfiguration localConfiguration(Configs inline_ = {}) const {
    auto c = configuration();
    c.experimentMode = TLMExperimentMode::local;
    c.localExperiments = std::move(inline_);
    return c;
  }

  // Injects the scripted service and runs the loop's ready work, so whatever the client does at
  // construction (cache reads, fetches) has happened before the test checks anything.
  std::shared_ptr<Tallymere> start(std::optional<TLMConfiguration> c = std::nullopt) {
    auto env = environment();
    env.networkClient = service;
    auto client = Tallymere::make(c ? *c : configuration(), env);
    loop->runReady();
    return client;
  }

  // Simulated loop time in epoch seconds; cache ages are measured against it, so advancing the
  // loop ages a cache without real waiting.
  double now() const { return orvane::platform::secondsSince1970(loop->now()); }

  // A stored assignments cache for `user`, fetched `age` seconds ago (none: no date).
  void cacheAssignments(const std::string& user, std::string_view json, std::optional<double> age) {
    // With age 600 the stored date is now() minus 600, ten minutes before the client starts;
    // leaving age out writes no date at all, which is the "no date" case below.
    prefs->set("TLM_experimentsCache", bytes(json));
    prefs->set("TLM_experimentsCachedUserId", user);
    if (age) prefs->set("TLM_experimentsFetchedAt", now() - *age);
  }

  // Counterpart for the definitions cache: same date rule, different keys.
  void cacheConfigs(std::string_view json, std::optional<double> age) {
    prefs->set("TLM_localExperimentConfigsCache", bytes(json));
    if (age) prefs->set("TLM_localExperimentConfigsFetchedAt", now() - *age);
  }

  // The anonymous id the next client will use.
  std::string presetAnonymousId() {
    // Stored before start so the client adopts this id instead of generating one, which lets tests
    // predict buckets and request fields.
    prefs->set("TLM_anonymousId", "$anon_0123456789ab");
    return "$anon_0123456789ab";
  }

  // An absent key gives nullopt; otherwise the value is parsed as JSON, so tests compare structure
  // rather than serialized text.
  std::optional<nlohmann::json> storedJson(std::string_view key) const {
    auto data = prefs->data(key);
    if (!data) return std::nullopt;
    return nlohmann::json::parse(data->begin(), data->end());
  }

  // Queued events named $experiment_exposure, in queue order.
  std::vector<TLMEvent> exposures() {
    std::vector<TLMEvent> result;
    for (auto& event : queued()) {
      if (event.name() == "$experiment_exposure") result.push_back(event);
    }
    return result;
  }

  // Tests that loop over cases replace this for each case, so request indices start at 0 again.
  std::shared_ptr<ExperimentService> service = std::make_shared<ExperimentService>();
};

// One experiment with five variants, used both as inline definitions and as a fetched answer;
// cachedJson in the local-mode test spells out the same definition as JSON.
const Configs kButtonExperiment = {{"exp-1", "Button", {"red", "green", "blue", "yellow", "white"}}};

// --- server mode

TEST_F(Experiments, ServerCacheIsUsedOnlyForItsUserAndRefreshedOnceAnHourOld) {
  // fetches says whether a request goes out at start; beforeAnswer is what the lookup returns from
  // the cache alone.
  struct Case {
    const char* label;
    bool forCurrentUser;
    const char* cache;
    std::optional<double> age;
    bool fetches;
    std::optional<std::string> beforeAnswer;
  };
  // The refresh boundary is inclusive: 3599 seconds is fresh and 3600 fetches. A cache for another
  // id, one that does not parse, or one with any non-text variant is dropped whole, so even the
  // valid Button entry in the last case is not served.
  const Case cases[] = {
      {"10 minutes old", true, R"({"Button":"blue"})", 600, false, "blue"},
      {"59:59 old", true, R"({"Button":"blue"})", 3599, false, "blue"},
      {"exactly one hour old", true, R"({"Button":"blue"})", 3600, true, "blue"},
      {"2 hours old", true, R"({"Button":"blue"})", 7200, true, "blue"},
      {"no date", true, R"({"Button":"blue"})", std::nullopt, true, "blue"},
      {"another user's", false, R"({"Button":"blue"})", 600, true, std::nullopt},
      {"not JSON", true, "{Button", 600, true, std::nullopt},
      {"a variant that is no text", true, R"({"Button":"blue","Size":3})", 600, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Fresh preferences and service per case, so no cache, exposure record or request index
    // carries over.
    prefs = std::make_shared<orvane::sim::InMemoryPreferences>();
    service = std::make_shared<ExperimentService>();
    const auto anon = presetAnonymousId();
    cacheAssignments(c.forCurrentUser ? anon : "$anon_someoneelse00", c.cache, c.age);
    auto client = start();

    EXPECT_EQ(client->variantForExperiment("Button"), c.beforeAnswer);
    const auto requests = service->assignmentRequests();
    ASSERT_EQ(requests.size(), c.fetches ? 1u : 0u);
    if (!c.fetches) continue;
    // Before identify, both the user id and the anonymous id sent are the anonymous id.
    EXPECT_EQ(requests[0].userId, anon);
    EXPECT_EQ(requests[0].anonymousId, anon);

    // Advancing first shows that the fetch date is taken when the answer arrives, not when the
    // request went out.
    loop->advance(5s);
    // The answer replaces the cached map, its owner and its date together.
    service->answerAssignments(0, Assignments{{"Button", "green"}});
    EXPECT_EQ(client->variantForExperiment("Button"), "green");
    EXPECT_EQ(storedJson("TLM_experimentsCache"), nlohmann::json({{"Button", "green"}}));
    EXPECT_EQ(prefs->exactString("TLM_experimentsCachedUserId"), anon);
    EXPECT_DOUBLE_EQ(prefs->doubleValue("TLM_experimentsFetchedAt"), now());
    EXPECT_TRUE(logged("Cached 1 experiment assignments"));
  }
}

TEST_F(Experiments, IdentifyWithANewUserFetchesForThatUser) {
  const auto anon = presetAnonymousId();
  cacheAssignments(anon, R"({"Button":"blue"})", 60);
  // The 60-second-old cache is fresh, so start sends nothing; the single request below comes from
  // identify.
  auto client = start();
  client->identify("user-7");
  client->identify("user-7");  // the same user again: nothing new to fetch
  const auto requests = service->assignmentRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].userId, "user-7");
  // The anonymous id is still sent alongside the new user id.
  EXPECT_EQ(requests[0].anonymousId, anon);
  // Until the answer comes the previous map keeps serving.
  EXPECT_EQ(client->variantForExperiment("Button"), "blue");
  service->answerAssignments(0, Assignments{{"Button", "red"}});
  EXPECT_EQ(client->variantForExperiment("Button"), "red");
  // Ownership of the cache passes to the identified user when the answer arrives.
  EXPECT_EQ(prefs->exactString("TLM_experimentsCachedUserId"), "user-7");
}

TEST_F(Experiments, AStaleAnswerAfterIdentifyNeverOverwritesTheNewerOne) {
  // Runs the real HTTP client against a local server, so answers arrive on network threads in real
  // time rather than through the scripted service.
  orvane::testing::LoopbackHttpServer server;
  ASSERT_TRUE(server.isRunning());
  // The anonymous user's answer is slow, so it lands after the identified user's.
  server.setHandler([](const orvane::testing::RecordedRequest& request) {
    // %24 is the percent-encoded '$' of the anonymous id, so only the first request, the one sent
    // before identify, is delayed 300 ms.
    if (request.query().find("user_id=%24anon_") == 0)
      return orvane::testing::ScriptedResponse::ok(R"({"assigned_variants":{"Button":"old"}})").after(300ms);
    return orvane::testing::ScriptedResponse::ok(R"({"assigned_variants":{"Button":"new"}})");
  });
  const auto anon = presetAnonymousId();
  auto http = std::make_shared<orvane::platform::host::CurlHttpClient>();
  TLMConfiguration c(kKey, ServiceSettings::make(server.baseUrl(), "tallymere-cpp").value());
  c.enableDebugLogging = true;
  c.trackAppLifecycleEvents = false;
  // With lifecycle events off and an hour-long flush interval, the two fetches are the only
  // requests the assertions count.
  c.flushInterval = 3600;
  auto env = environment();
  // With no scripted client, the client talks to the server through env.http.
  env.networkClient = nullptr;
  env.http = http;
  env.requestTimeout = 5s;
  auto client = Tallymere::make(c, env);

  // Identify only after the anonymous fetch is on the wire, so the two requests overlap and the
  // slow one answers last.
  ASSERT_TRUE(server.waitForRequests(1));
  client->identify("user-2");
  // Polls because both answers land on other threads; the late anonymous answer must be logged as
  // ignored, not applied.
  ASSERT_TRUE(eventually([&] {
    return logged("Ignored stale experiments response for user " + anon) &&
           logged("Fetched 1 experiment assignments");
  }));
  EXPECT_EQ(client->variantForExperiment("Button"), "new");
  EXPECT_EQ(storedJson("TLM_experimentsCache"), nlohmann::json({{"Button", "new"}}));
  EXPECT_EQ(prefs->exactString("TLM_experimentsCachedUserId"), "user-2");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The second request carries the new user and the unchanged anonymous id.
  EXPECT_EQ(requests[1].query(), "user_id=user-2&anonymous_id=%24anon_0123456789ab");
  client.reset();
  http.reset();
}

TEST_F(Experiments, AFailedFetchResolvesTheWaitersAndKeepsWhatIsKnown) {
  auto client = start();
  // A waiter that the failure did not resume would return only at its time-out, an hour away
  // (the bound below only keeps a broken client from hanging the test that long).
  std::chrono::steady_clock::duration waited{};
  // Measures steady time around ready(), so the test can tell a wait the failure resumed from one
  // that ran to its time-out.
  std::thread waiter([&] {
    const auto begin = std::chrono::steady_clock::now();
    client->ready(3600);
    waited = std::chrono::steady_clock::now() - begin;
  });
  std::this_thread::sleep_for(200ms);  // the waiter is waiting by now: it only registers itself
  // Index 0 is the fetch start() sent, since no cache exists.
  service->answerAssignments(0, TLMError::serverError(503, "down"));
  waiter.join();
  EXPECT_LT(waited, 600s);
  EXPECT_TRUE(logged("Failed to fetch experiments: Server error (503): down"));
  EXPECT_EQ(client->variantForExperiment("Button", "control"), "control");
  // A failed fetch writes no cache.
  EXPECT_FALSE(prefs->object("TLM_experimentsCache"));

  // A cache that is due for refresh keeps serving, untouched, when the refresh fails.
  const auto anon = client->anonymousId();
  client.reset();
  // A new service, so the next fetch is index 0 again.
  service = std::make_shared<ExperimentService>();
  cacheAssignments(anon, R"({"Button":"blue"})", 7200);
  // Read before start; the failed refresh must leave this date unchanged, so the cache stays due
  // for refresh.
  const auto fetchedAt = prefs->doubleValue("TLM_experimentsFetchedAt");
  client = start();
  service->answerAssignments(0, TLMError::networkError("connection refused"));
  EXPECT_EQ(client->variantForExperiment("Button"), "blue");
  EXPECT_EQ(storedJson("TLM_experimentsCache"), nlohmann::json({{"Button", "blue"}}));
  EXPECT_EQ(prefs->doubleValue("TLM_experimentsFetchedAt"), fetchedAt);
}

// --- the wait

TEST_F(Experiments, ReadyReturnsAtTheTimeOutAtOnceForNoTimeOutAndAtTheAnswerWhenItComesFirst) {
  auto client = start();
  using Clock = std::chrono::steady_clock;

  // Nothing resolves: the time-out ends the wait.
  auto begin = Clock::now();
  // No cache and no answer yet, so only the 50 ms time-out can end this wait.
  client->ready(0.05);
  EXPECT_GE(Clock::now() - begin, 50ms);

  // Negative and not-a-number count as no time at all (not as waiting for ever: nothing resolves
  // here, so such a wait would hang; the bound only catches that).
  for (double timeout : {-1.0, std::nan("")}) {
    begin = Clock::now();
    client->ready(timeout);
    EXPECT_LT(Clock::now() - begin, 60s) << timeout;
  }

  // The answer comes first: it ends the wait long before the time-out, an hour away (the bound
  // only keeps a broken wait from hanging the test that long).
  std::thread answer([&] {
    std::this_thread::sleep_for(50ms);  // likely waiting by then; the test holds either way
    service->answerAssignments(0, Assignments{{"Button", "blue"}});
  });
  // If the answer lands before ready() starts, the wait is already resolved and returns at once;
  // either order ends far inside the bound.
  begin = Clock::now();
  client->ready(3600);
  const auto waited = Clock::now() - begin;
  answer.join();
  EXPECT_LT(waited, 600s);
  // The answered map is in effect once the wait ends.
  EXPECT_EQ(client->variantForExperiment("Button"), "blue");

  // Resolved once, resolved for good: even an infinite wait returns at once.
  client->ready(std::numeric_limits<double>::infinity());
}

TEST_F(Experiments, StaticEntryPointsWithoutAClientReturnTheDefault) {
  // Without a shared client the global entry points must not block: ready returns even with an
  // infinite time-out, and lookups give the default or nullopt.
  Tallymere::shutdownShared();
  global::ready(std::numeric_limits<double>::infinity());
  EXPECT_EQ(global::variantForExperiment("Button", "control"), "control");
  EXPECT_EQ(global::variantForExperiment("Button"), std::nullopt);
}

// --- local mode

TEST_F(Experiments, LocalDefinitionsInlineCachedAndFetched) {
  const char* cachedJson =
      R"([{"id":"exp-1","name":"Button","variants":["red","green","blue","yellow","white"]}])";
  // fetches says whether start asks for definitions; resolvedBeforeAnswer says whether the lookup
  // buckets from inline or cached definitions before any answer.
  struct Case {
    const char* label;
    Configs inline_;
    std::optional<const char*> cache;
    std::optional<double> age;
    bool fetches;
    bool resolvedBeforeAnswer;
  };
  // Inline definitions take precedence over any cache and are never refreshed. Cached ones follow
  // the same one-hour rule as server assignments and keep serving while the refresh is out. A
  // definition without variants invalidates the cache, so the lookup falls back to the default
  // until the fetch answers.
  const Case cases[] = {
      {"inline (a cache is not consulted)", kButtonExperiment, "[]", 7200, false, true},
      {"fresh cache", {}, cachedJson, 600, false, true},
      {"cache an hour old", {}, cachedJson, 3600, true, true},
      {"cache without a date", {}, cachedJson, std::nullopt, true, true},
      {"no cache", {}, std::nullopt, std::nullopt, true, false},
      {"cache with a definition lacking variants",
       {},
       R"([{"id":"exp-1","name":"Button"}])",
       600,
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    prefs = std::make_shared<orvane::sim::InMemoryPreferences>();
    service = std::make_shared<ExperimentService>();
    const auto anon = presetAnonymousId();
    if (c.cache) cacheConfigs(*c.cache, c.age);
    auto client = start(localConfiguration(c.inline_));
    // The expected variant comes from the same bucketing the client uses, keyed on the experiment
    // id and the preset anonymous id.
    const auto expected = bucketVariant("exp-1", anon, kButtonExperiment[0].variants);

    EXPECT_EQ(service->configRequests(), c.fetches ? 1u : 0u);
    // Local mode never asks for server assignments.
    EXPECT_TRUE(service->assignmentRequests().empty());
    EXPECT_EQ(client->variantForExperiment("Button", "control"),
              c.resolvedBeforeAnswer ? expected : "control");
    if (!c.inline_.empty()) {
      EXPECT_EQ(storedJson("TLM_localExperimentConfigsCache"), nlohmann::json::array());  // untouched
    }
    if (!c.fetches) continue;

    service->answerConfigs(0, kButtonExperiment);
    EXPECT_EQ(client->variantForExperiment("Button"), expected);
    // The stored cache equals cachedJson, so the definitions are written back with their id, name
    // and variants fields.
    EXPECT_EQ(storedJson("TLM_localExperimentConfigsCache"), nlohmann::json::parse(cachedJson));
    EXPECT_DOUBLE_EQ(prefs->doubleValue("TLM_localExperimentConfigsFetchedAt"), now());
  }
}

TEST_F(Experiments, LocalBucketingIsStoredEmptyVariantListsStoreNothingAndTheFirstOfANameWins) {
  const auto anon = presetAnonymousId();
  // Two definitions share the name Button; lookups resolve to the first, exp-1, so "never" is not
  // returned.
  auto client = start(localConfiguration(
      {{"exp-1", "Button", {"a", "b", "c"}}, {"exp-2", "Empty", {}}, {"exp-3", "Button", {"never"}}}));
  // With no variants the default comes back, and nothing is stored or set as a super property.
  EXPECT_EQ(client->variantForExperiment("Empty", "control"), "control");
  EXPECT_FALSE(prefs->object("TLM_localExperimentAssignments"));
  EXPECT_TRUE(client->superProperties().empty());

  const auto variant = client->variantForExperiment("Button");
  EXPECT_EQ(variant, bucketVariant("exp-1", anon, {"a", "b", "c"}));
  // The bucket is stored under the experiment id, not the name.
  EXPECT_EQ(storedJson("TLM_localExperimentAssignments"), nlohmann::json({{"exp-1", *variant}}));

  // A stored assignment wins, even one no longer among the variants; a bad dictionary is none.
  prefs->set("TLM_localExperimentAssignments", bytes(R"({"exp-1":"retired"})"));
  EXPECT_EQ(client->variantForExperiment("Button"), "retired");
  // One non-text value makes the whole stored dictionary unusable, so the bucket for exp-1 is
  // computed again instead of "retired" being returned.
  prefs->set("TLM_localExperimentAssignments", bytes(R"({"exp-1":"retired","exp-9":1})"));
  EXPECT_EQ(client->variantForExperiment("Button"), variant);
  // A name with no definition gives nullopt, not a bucket.
  EXPECT_FALSE(client->variantForExperiment("Unknown"));
}

TEST_F(Experiments, LocalAssignmentsStayAcrossIdentifyAndChangeWithANewAnonymousId) {
  // Eight variants make it likely that a different user id lands in another bucket, which the
  // search below needs.
  const Configs experiment = {{"exp-1", "Button", {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7"}}};
  const auto anon = presetAnonymousId();
  auto client = start(localConfiguration(experiment));
  const auto first = client->variantForExperiment("Button");
  ASSERT_EQ(first, bucketVariant("exp-1", anon, experiment[0].variants));

  // A user whose own bucket differs, so that a recomputation would show.
  std::string user = "user-0";
  // Tries user-0, user-1 and so on until one buckets differently from the anonymous id.
  for (int i = 1; bucketVariant("exp-1", user, experiment[0].variants) == first; ++i)
    user = "user-" + std::to_string(i);
  client->identify(user);
  // Identify keeps the stored assignment rather than bucketing again on the user id.
  EXPECT_EQ(client->variantForExperiment("Button"), first);
  EXPECT_TRUE(service->assignmentRequests().empty());

  // And it survives a new client on the same device.
  client.reset();
  client = start(localConfiguration(experiment));
  EXPECT_EQ(client->variantForExperiment("Button"), first);

  // reset(true) gives a new anonymous id; the stored assignment is replaced by one bucketed on the
  // new id, and the old entry is gone.
  client->reset(true);
  const auto fresh = client->anonymousId();
  ASSERT_NE(fresh, anon);
  EXPECT_EQ(client->variantForExperiment("Button"), bucketVariant("exp-1", fresh, experiment[0].variants));
  EXPECT_EQ(storedJson("TLM_localExperimentAssignments"),
            nlohmann::json({{"exp-1", *bucketVariant("exp-1", fresh, experiment[0].variants)}}));
}

// --- bucketing and keys

TEST(ExperimentBucketing, HashAndVariantIndex) {
  struct Case {
    std::string experimentId, userId;
    std::uint64_t hash;
    std::size_t variants, index;
  };
  // Each expected index equals the hash modulo the variant count: 722072519563375798 mod 3 = 1, an
  // even hash mod 2 = 0, and a hash ending in 54 gives 2 mod 4.
  const Case cases[] = {
      {"abc", "abc", 722072519563375798ull, 3, 1},
      // Above the signed range: the index is taken on unsigned values.
      {"", "", 16693726192583184368ull, 2, 0},
      {"checkout-flow", "$anon_0123456789ab", 9314346485219421554ull, 4, 2},
      {"exp-1", "user@example.com", 13052244639388777841ull, 5, 1},
      {"Ünïcødé", "ユーザー", 12316502046942356978ull, 7, 1},
      {"a:b", "c", 12749133060491247426ull, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.experimentId + ":" + c.userId);
    EXPECT_EQ(bucketHash(c.experimentId, c.userId), c.hash);
    std::vector<std::string> variants;
    for (std::size_t i = 0; i < c.variants; ++i) variants.push_back("v" + std::to_string(i));
    // Variants are named v0, v1 and so on, so the returned name shows the index chosen.
    EXPECT_EQ(bucketVariant(c.experimentId, c.userId, variants), "v" + std::to_string(c.index));
  }
  // An empty variant list yields nullopt.
  EXPECT_EQ(bucketVariant("abc", "abc", {}), std::nullopt);
}

TEST(ExperimentBucketing, SnakeCaseKeys) {
  // The cases pin down the edge behaviour: leading separators are dropped and runs of separators
  // collapse ("--a -\t b" gives a_b), a leading underscore stays, and a space before a capital
  // yields two underscores.
  const std::pair<std::string, std::string> cases[] = {
      {"ButtonColor", "button_color"},
      {"checkout-flow next", "checkout_flow_next"},
      {"ABTest", "a_b_test"},
      {"Button Color", "button__color"},
      {"--a -\t b", "a_b"},
      {"_Private", "_private"},
      {"already_snake", "already_snake"},
      {"Größe Ärger", "größe_ärger"},  // only ASCII capitals get an underscore; all are lower-cased
      {"a\u00A0b\u2028c", "a_b_c"},    // Unicode separators are white space too
      {"", ""},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(Tallymere::snakeCaseKey(name), key) << name;
}

// --- exposures and opt-out

TEST_F(Experiments, OneExposurePerUserExperimentAndVariantAcrossConstructions) {
  const auto anon = presetAnonymousId();
  // A fresh cache for the anonymous id, so start fetches nothing and the lookups are served at
  // once.
  cacheAssignments(anon, R"({"ButtonColor":"blue","Size":"large"})", 60);
  auto client = start();
  EXPECT_EQ(client->variantForExperiment("ButtonColor"), "blue");
  EXPECT_EQ(client->variantForExperiment("ButtonColor"), "blue");
  EXPECT_EQ(client->variantForExperiment("Size"), "large");
  // A lookup that falls back to the default reports no exposure.
  EXPECT_EQ(client->variantForExperiment("Missing", "control"), "control");

  // Repeated lookups of one variant report once, so there are two exposures for two experiments.
  auto seen = exposures();
  ASSERT_EQ(seen.size(), 2u);
  const auto& props = *seen[0].properties;
  EXPECT_EQ(props.at("$experiment_name"), AnyCodable("ButtonColor"));
  EXPECT_EQ(props.at("$variant"), AnyCodable("blue"));
  // The super property was set before the exposure was tracked.
  EXPECT_EQ(props.at("$experiment_button_color"), AnyCodable("blue"));
  EXPECT_EQ(client->superProperties(),
            (Properties{{"$experiment_button_color", "blue"}, {"$experiment_size", "large"}}));

  // The exposure record persists in preferences, so a new client on the same device does not
  // report ButtonColor/blue again.
  client.reset();
  client = start();
  client->variantForExperiment("ButtonColor");
  EXPECT_EQ(exposures().size(), 2u);

  // Another user, and another variant for the same user, are new exposures.
  client->identify("user-2");
  // Requests are numbered in order: this identify is 0, user-3 is 1 and the return to user-2 is 2;
  // request 1 is never answered.
  service->answerAssignments(0, Assignments{{"ButtonColor", "blue"}});
  client->variantForExperiment("ButtonColor");
  client->identify("user-3");
  client->identify("user-2");
  // Same user with a new variant, red, is a separate key, so it becomes a fourth exposure.
  service->answerAssignments(2, Assignments{{"ButtonColor", "red"}});
  client->variantForExperiment("ButtonColor");
  seen = exposures();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].userId, "user-2");
  EXPECT_EQ(seen[3].properties->at("$variant"), AnyCodable("red"));
  // Each record is user, experiment name and variant joined by '|', in the order reported.
  EXPECT_EQ(storedJson("TLM_experimentExposures"),
            nlohmann::json({anon + "|ButtonColor|blue", anon + "|Size|large", "user-2|ButtonColor|blue",
                            "user-2|ButtonColor|red"}));
}

TEST_F(Experiments, OptedOutLookupsSetTheSuperPropertyButReportNoExposureAndFetchNothing) {
  // The opted-out flag is in preferences before the client is constructed.
  prefs->set("TLM_optedOut", true);
  const auto anon = presetAnonymousId();
  // Server mode: not even a valid cache is used before opt-in.
  cacheAssignments(anon, R"({"Button":"blue"})", 7200);
  // While opted out, start neither fetches nor loads the two-hour-old cache, and ready is already
  // resolved.
  auto client = start();
  EXPECT_TRUE(service->assignmentRequests().empty());
  EXPECT_EQ(client->variantForExperiment("Button", "control"), "control");
  client->ready(std::numeric_limits<double>::infinity());  // resolved at construction

  client->optIn();
  client->optIn();  // the load runs once
  // Opting in loads the cache and sends the due refresh; the stale map serves until that answers.
  EXPECT_EQ(service->assignmentRequests().size(), 1u);
  EXPECT_EQ(client->variantForExperiment("Button"), "blue");
  EXPECT_EQ(exposures().size(), 1u);

  // Local mode: cached definitions apply without a fetch; the lookup works, the exposure does not.
  client.reset();
  // Stored again so that the new client also starts opted out.
  prefs->set("TLM_optedOut", true);
  service = std::make_shared<ExperimentService>();
  // Definitions two hours old are due for refresh, but while opted out they are applied as they
  // are.
  cacheConfigs(R"([{"id":"exp-1","name":"Checkout Flow","variants":["a","b","c"]}])", 7200);
  client = start(localConfiguration());
  EXPECT_EQ(service->configRequests(), 0u);
  EXPECT_TRUE(logged("Opted out - applied 1 cached experiment configs (no fetch)"));
  const auto variant = client->variantForExperiment("Checkout Flow");
  EXPECT_EQ(variant, bucketVariant("exp-1", anon, {"a", "b", "c"}));
  // "Checkout Flow" becomes checkout__flow in the super property key.
  EXPECT_EQ(client->superProperties().at("$experiment_checkout__flow"), AnyCodable(*variant));
  EXPECT_TRUE(logged("Opted out - skipping $experiment_exposure for 'Checkout Flow'"));
  EXPECT_EQ(exposures().size(), 1u);  // only the one from before
}

}  // namespace
}  // namespace tallymere::testing

/*
 * Drives the Tallymere client end to end through ClientFixture, which supplies the configuration,
 * the environment and the fakes used here: prefs, storage, files, transport, loop, bundle and
 * debugLog. Tests cover configuring the shared instance, event names and property merging,
 * batching and flushing with their error rules, install, update and open lifecycle events,
 * identify deduplication, reset and opt-out, stored super properties, and the static global entry
 * points. Timers move only when a test advances the simulated loop. Work finished on other threads
 * is awaited by polling a condition through eventually before asserting on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "ClientFixture.h"
#include "Tallymere/FileEventStorage.h"

namespace tallymere::testing {
namespace {

// Returns null when the event has no properties or lacks the key. Otherwise it points into the
// event, so it is valid only while that event is alive.
const AnyCodable* property(const TLMEvent& event, const std::string& key) {
  if (!event.properties) return nullptr;
  auto it = event.properties->find(key);
  return it == event.properties->end() ? nullptr : &it->second;
}

// Keeps the events' order, so comparing against a vector checks the order of the queue or batch
// too.
std::vector<std::string> names(const std::vector<TLMEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.name());
  return out;
}

using TallymereClient = ClientFixture;

// --- set-up

TEST_F(TallymereClient, ConfigureWithAKeyAloneHasTheDefaultsAndASecondConfigureReplacesTheFirst) {
  // configure both returns the new client and installs it as the shared one.
  auto first = Tallymere::configure(configuration(), environment());
  ASSERT_EQ(Tallymere::shared(), first);
  // A configuration built from a key and settings alone gets a batch of 100, a 30 s flush
  // interval, a 10000-event store cap, lifecycle events on, and opt-in by default.
  const TLMConfiguration defaults(kKey, ServiceSettings::make("https://ingest.example.com", "x").value());
  EXPECT_EQ(defaults.maxBatchSize, 100);
  EXPECT_EQ(defaults.flushInterval, 30.0);
  EXPECT_EQ(defaults.maxStoredEvents, 10000);
  EXPECT_TRUE(defaults.trackAppLifecycleEvents);
  EXPECT_FALSE(defaults.optedOutByDefault);

  // The weak pointer shows that once the test drops its reference, reconfiguring leaves nothing
  // else holding the first client.
  std::weak_ptr<Tallymere> weakFirst = first;
  first.reset();
  auto second = Tallymere::configure(configuration(), environment());
  EXPECT_EQ(Tallymere::shared(), second);
  EXPECT_TRUE(weakFirst.expired()) << "the replaced client ends once released";
  EXPECT_NE(second->sessionId(), "");
}

TEST_F(TallymereClient, ConfiguringWithAKeyAloneTakesTheBuildsServiceSettings) {
  // Which branch runs depends on whether the build provides service settings, so the test checks
  // both outcomes instead of assuming one.
  const auto& service = ServiceSettings::fromBuild();
  auto client = Tallymere::configure(kKey, environment());
  if (service.ok()) {
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(Tallymere::shared(), client);
    EXPECT_EQ(client->configuration().baseURL(), service.value().baseURL());
    EXPECT_EQ(client->configuration().apiKey(), kKey);
    return;
  }
  // A build without the service's settings makes no client, and says why.
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(Tallymere::shared(), nullptr);
  EXPECT_NE(service.error().find("not configured"), std::string::npos) << service.error();
}

// Both clients use the default queue file, so the second must find everything the first tracked.
// The 200 tracks are not awaited before the second configure, so that call must let them land in
// the file first.
TEST_F(TallymereClient, ReconfiguringOverTheSameQueueFileLosesNoEvent) {
  auto env = [&] {
    auto e = environment();
    e.storage = nullptr;  // the queue file at its default place
    return e;
  };
  auto c = configuration();
  c.maxBatchSize = 1000;  // nothing leaves the queue while the test counts it
  // The default storage is a file at a fixed place, shared by every client configured this way.
  auto first = Tallymere::configure(c, env());
  for (int i = 0; i < 200; ++i) first->track("Load", Properties{{"i", i}});
  // Nothing waits for the stores: the replacement must let them reach the file first.
  auto second = Tallymere::configure(c, env());
  // All 200 events from the first client are visible to its replacement.
  EXPECT_EQ(second->pendingEventCount(), 200);
  first->track("Load");  // the replaced client drops events and leaves the file alone
  second->track("orvane_enable");
  // Only the second client's event was added, so the count rises from 200 to 201.
  EXPECT_EQ(second->pendingEventCount(), 201);
}

// The anonymous id is "$anon_" followed by 12 lowercase letters or digits. It is stored under
// TLM_anonymousId and reused by every later client on the same prefs, while each construction
// starts a new session and no user id.
TEST_F(TallymereClient, TheAnonymousIdIsKeptAcrossConstructionsWithANewSessionEachTime) {
  auto first = make();
  const auto anonymous = first->anonymousId();
  EXPECT_TRUE(std::regex_match(anonymous, std::regex(R"(\$anon_[0-9a-z]{12})"))) << anonymous;
  EXPECT_EQ(prefs->exactString("TLM_anonymousId"), anonymous);
  auto second = make();
  EXPECT_EQ(second->anonymousId(), anonymous);
  EXPECT_NE(second->sessionId(), first->sessionId());
  EXPECT_EQ(second->userId(), std::nullopt);
}

// A stored choice outranks optedOutByDefault: with nothing stored, the default opts out, but a
// stored false opts in and tracking works.
TEST_F(TallymereClient, AStoredOptOutChoiceWinsOverTheDefault) {
  auto c = configuration();
  c.optedOutByDefault = true;
  EXPECT_TRUE(make(c)->isOptedOut());
  prefs->set("TLM_optedOut", false);
  auto client = make(c);
  EXPECT_FALSE(client->isOptedOut());
  client->track("Load");
  EXPECT_EQ(client->pendingEventCount(), 1);
}

// --- tracking

TEST(TallymereEventNames, FollowTheNameRule) {
  // A name starts with a letter or a single leading "$" followed by a letter. It continues with
  // letters, digits and underscores, with single spaces between words, and has at most 255
  // characters. Empty names, a bare "$", doubled spaces, leading or trailing spaces, hyphens, a
  // "$" past the start, bytes outside these classes and a trailing newline are all refused.
  struct Case {
    std::string name;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"Load", true},
      {"show_onboarding", true},
      {"enable_orvne_problem", true},
      {"$app_opened", true},
      {"three word name", true},
      {std::string(255, 'a'), true},
      {"", false},
      {"1load", false},
      {"_load", false},
      {"two  spaces", false},
      {" leading", false},
      {"trailing ", false},
      {"with-hyphen", false},
      {"$$double", false},
      {"in$ide", false},
      {"caf\xC3\xA9", false},
      {std::string(256, 'a'), false},
      {"Load\n", false},
      {"$", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Tallymere::validateEventName(c.name), c.valid) << "'" << c.name << "'";
}

// A refused name never reaches the queue, and the debug line quotes it.
TEST_F(TallymereClient, AnInvalidNameIsDroppedWithADebugLine) {
  auto client = make();
  client->track("bad-name");
  EXPECT_EQ(client->pendingEventCount(), 0);
  EXPECT_TRUE(logged("Invalid event name: bad-name"));
}

// Track properties beat the context provider, which beats super properties. "$sdk" is always set
// by the client, even over a value passed to track. Each event also gets device properties and
// facts: user id, which is the anonymous id before identify, session, platform, app version,
// environment, manufacturer, locale and timezone.
TEST_F(TallymereClient, LaterPropertySourcesWinAndEveryEventCarriesItsFacts) {
  auto c = configuration();
  c.contextProvider = [] { return Properties{{"shared", "provider"}, {"both", "provider"}}; };
  auto client = make(c);
  client->setSuperProperties(Properties{{"shared", "super"}, {"both", "super"}, {"only_super", true}});
  client->track("Load", Properties{{"shared", "track"}, {"$sdk", "mine"}});

  const auto events = queued();
  ASSERT_EQ(events.size(), 1u);
  const auto& e = events[0];
  EXPECT_EQ(*property(e, "shared"), AnyCodable("track"));
  EXPECT_EQ(*property(e, "both"), AnyCodable("provider"));
  EXPECT_EQ(*property(e, "only_super"), AnyCodable(true));
  EXPECT_EQ(*property(e, "$sdk"), AnyCodable("tallymere-cpp"));
  EXPECT_EQ(*property(e, "$device_type"), AnyCodable("desktop"));
  EXPECT_EQ(e.userId, client->anonymousId());
  EXPECT_EQ(e.sessionId, client->sessionId());
  EXPECT_EQ(e.platform, "macos");
  EXPECT_EQ(e.appVersion, "2.0");
  EXPECT_EQ(e.environment, "production");
  EXPECT_EQ(e.deviceManufacturer, "Apple");
  EXPECT_TRUE(e.locale && e.timezone);
}

// With device properties off, only "$sdk" remains, and it takes the wrapper name when one is set.
// Manufacturer, locale and timezone are left unset.
TEST_F(TallymereClient, WithoutDevicePropertiesOnlyTheSdkRemains) {
  auto c = configuration();
  c.collectDeviceProperties = false;
  c.wrapperName = "wrapper";
  make(c)->track("Load");
  const auto events = queued();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].properties, (Properties{{"$sdk", "wrapper"}}));
  EXPECT_FALSE(events[0].deviceManufacturer || events[0].locale || events[0].timezone);
}

// --- flush

TEST_F(TallymereClient, TheTrackThatFillsABatchStartsAFlush) {
  // A batch size of 3 means the third track must start the flush, and the first two must not.
  auto c = configuration();
  c.maxBatchSize = 3;
  auto client = make(c);
  for (const char* name : {"A", "B", "C"}) client->track(name);
  ASSERT_TRUE(eventually([&] { return transport->uploadCount() == 1; }));
  EXPECT_EQ(names(transport->uploads()[0].events), (std::vector<std::string>{"A", "B", "C"}))
      << "the first two tracks started no flush";
  ASSERT_TRUE(eventually([&] { return client->pendingEventCount() == 0; }));

  // Five already queued (a failing service keeps them): the next track starts one.
  for (int i = 0; i < 5; ++i) transport->script(TLMError::serverError(500, ""));
  // Events stored directly bypass track, so the flush started by track "D" shows that the trigger
  // is the queue's size, six here, not the number of tracks.
  for (int i = 0; i < 5; ++i) storage->store(TLMEvent("Q", std::nullopt, loop->now()));
  const auto before = transport->uploadCount();
  client->track("D");
  EXPECT_TRUE(eventually([&] { return transport->uploadCount() > before; }));
}

// A flush drains a 250-event backlog in storage order, as batches of 100, 100 and 50. The recorded
// upload times must be at least 450 ms apart, which gives the half-second spacing some leeway.
TEST_F(TallymereClient, ABacklogDrainsInBatchesHalfASecondApart) {
  for (int i = 0; i < 250; ++i) storage->store(TLMEvent("E" + std::to_string(i), std::nullopt, loop->now()));
  auto client = make();
  client->flush();
  ASSERT_TRUE(eventually([&] { return transport->uploadCount() == 3; }));
  const auto uploads = transport->uploads();
  EXPECT_EQ(uploads[0].events.size(), 100u);
  EXPECT_EQ(uploads[1].events.size(), 100u);
  EXPECT_EQ(uploads[2].events.size(), 50u);
  EXPECT_EQ(uploads[0].events.front().name(), "E0");
  EXPECT_EQ(uploads[2].events.back().name(), "E249");
  for (int i = 1; i < 3; ++i) EXPECT_GE(uploads[i].at - uploads[i - 1].at, 450ms);
  EXPECT_TRUE(eventually([&] { return client->pendingEventCount() == 0; }));
}

// Bad request, forbidden and unauthorized drop the batch and log the count. Every other error
// keeps both events queued. Storage and the debug log are cleared and a fresh client is made per
// case, so the counts and the log line belong to that case alone.
TEST_F(TallymereClient, ClientErrorsDropTheBatchAndEveryOtherErrorKeepsIt) {
  struct Case {
    TLMError error;
    bool dropped;
  };
  const std::vector<Case> cases = {
      {TLMError::badRequest("bad"), true},
      {TLMError::forbidden("no"), true},
      {TLMError::unauthorized(), true},
      {TLMError::serverError(500, "down"), false},
      {TLMError::rateLimited(120), false},
      {TLMError::networkError("reset"), false},
      {TLMError::unexpectedStatusCode(404), false},
      {TLMError::encodingError("bad value"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.description());
    storage->clear();
    debugLog->clear();
    auto client = make();
    client->track("Load");
    client->track("Load");
    transport->script(c.error);
    FlushOutcome outcome;
    client->flush(outcome.callback());
    const auto result = outcome.wait();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(client->pendingEventCount(), c.dropped ? 0 : 2);
    EXPECT_EQ(logged("Dropped 2 events due to client error"), c.dropped);
  }
}

// A failed batch is not retried by the drain itself. Waiting 600 ms, past the half-second spacing,
// shows no second upload. Only the next timer tick, 30 s of simulated time later, sends it again,
// and the matching client event id shows the same stored event was resent.
TEST_F(TallymereClient, AFailedBatchWaitsForTheTimerAndIsThenSentAgain) {
  auto c = configuration();
  c.flushInterval = 30;
  auto client = make(c);
  client->track("Load");
  transport->script(TLMError::serverError(500, ""));
  FlushOutcome outcome;
  client->flush(outcome.callback());
  ASSERT_FALSE(outcome.wait().ok());
  std::this_thread::sleep_for(600ms);  // past the drain spacing: no follow-up of its own
  EXPECT_EQ(transport->uploadCount(), 1u);

  loop->advance(30s);
  ASSERT_TRUE(eventually([&] { return transport->uploadCount() == 2; }));
  const auto uploads = transport->uploads();
  EXPECT_EQ(uploads[1].events[0].clientEventId(), uploads[0].events[0].clientEventId());
}

// Fields assigned after construction are not clamped; where the client uses them it keeps the
// timer finite and every batch at least one event.
TEST_F(TallymereClient, OutOfRangeValuesAssignedAfterConstructionFlushSanely) {
  // A flush interval of zero, a negative one, NaN or one under a second makes the timer flush once
  // per advanced second, giving 10 in 10 s. Using 2.5 fires at 2.5, 5, 7.5 and 10 s, which gives
  // 4. Values of about 1e10, 9.3e9 and infinity never fire within the ten seconds.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double flushInterval;
    std::size_t timerFlushesIn10s;
  };
  const Case cases[] = {{0, 10}, {-5, 10}, {nan, 10}, {0.25, 10}, {2.5, 4}, {1e10, 0}, {9.3e9, 0}, {inf, 0}};
  // The queue is empty, so each timer flush logs exactly this line, and counting it counts the
  // timer's ticks.
  const std::string timerLine = "[Tallymere] No events to flush";
  for (const auto& k : cases) {
    SCOPED_TRACE(k.flushInterval);
    auto c = configuration();
    c.flushInterval = k.flushInterval;
    auto client = make(c);
    debugLog->clear();
    // Ten separate one-second steps give a repeating timer the chance to fire after each one.
    for (int second = 0; second < 10; ++second) loop->advance(1s);
    ASSERT_TRUE(eventually([&] { return debugLog->count(timerLine) >= k.timerFlushesIn10s; }));
    // After the count is reached, the short sleep and exact check catch any extra ticks that
    // arrive late.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(debugLog->count(timerLine), k.timerFlushesIn10s);
  }

  // A batch size of 0 or below: every track flushes, and each batch sends one event.
  for (const std::int64_t batchSize : {0, -5}) {
    auto c = configuration();
    c.maxBatchSize = batchSize;
    auto client = make(c);
    const auto before = transport->uploadCount();
    client->track("Load");
    ASSERT_TRUE(eventually([&] { return transport->uploadCount() == before + 1; }));
    EXPECT_EQ(transport->uploads().back().events.size(), 1u);
  }
}

// flush reports success whenever it sends nothing: on an empty queue, while another flush is in
// flight (which logs the skip), and when opted out. Opting out also empties the queue, so after
// the first upload nothing more is sent.
TEST_F(TallymereClient, AFlushThatSendsNothingStillCompletesWithSuccess) {
  auto client = make();
  {
    FlushOutcome empty;
    client->flush(empty.callback());
    EXPECT_TRUE(empty.wait().ok());
  }
  client->track("Load");
  transport->hold();
  client->flush();
  ASSERT_TRUE(eventually([&] { return transport->uploadCount() == 1; }));
  {
    FlushOutcome inFlight;
    client->flush(inFlight.callback());
    EXPECT_TRUE(inFlight.wait().ok());
    EXPECT_TRUE(logged("Already flushing, skipping"));
  }
  transport->release();
  ASSERT_TRUE(eventually([&] { return client->pendingEventCount() == 0; }));
  client->track("Load");
  client->optOut();
  client->track("Load");
  {
    FlushOutcome optedOut;
    client->flush(optedOut.callback());
    EXPECT_TRUE(optedOut.wait().ok());
  }
  EXPECT_EQ(transport->uploadCount(), 1u);
}

// With a 100 ms upload deadline and a transport that never answers, the flush completes once, as a
// network error, and the batch stays queued. A later flush can still proceed and send it.
TEST_F(TallymereClient, AnUploadThatNeverAnswersCompletesOnceAtTheDeadline) {
  auto env = environment();
  env.uploadDeadline = 100ms;
  auto client = Tallymere::make(configuration(), env);
  client->track("Load");
  transport->hold();
  FlushOutcome outcome;
  client->flush(outcome.callback());
  const auto result = outcome.wait();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), TLMError::Kind::networkError);
  EXPECT_EQ(client->pendingEventCount(), 1) << "the batch stays queued";

  transport->release();  // the late answer settles nothing
  FlushOutcome next;
  client->flush(next.callback());
  EXPECT_TRUE(next.wait().ok());
  EXPECT_EQ(transport->uploadCount(), 2u) << "the in-flight flag was cleared";
  // Exactly one call shows the answer arriving after the deadline did not complete the first flush
  // a second time.
  EXPECT_EQ(outcome.calls(), 1u);
  EXPECT_EQ(client->pendingEventCount(), 0);
}

// --- lifecycle events

TEST_F(TallymereClient, InstallAndUpdateEventsFollowTheStoredVersions) {
  // On fresh prefs, the first construction queues "$app_installed" with "$version" and records
  // both the installed and last-opened versions. Another construction at the same version queues
  // nothing. After a version change, "$app_updated" carries the previous and new versions, and
  // only the last-opened version is updated.
  auto c = configuration();
  c.trackAppLifecycleEvents = true;
  make(c);
  auto events = queued();
  ASSERT_EQ(names(events), std::vector<std::string>{"$app_installed"});
  EXPECT_EQ(*property(events[0], "$version"), AnyCodable("2.0"));
  EXPECT_EQ(prefs->exactString("TLM_installedVersion"), "2.0");
  EXPECT_EQ(prefs->exactString("TLM_lastOpenedVersion"), "2.0");

  make(c);
  EXPECT_EQ(queued().size(), 1u) << "same version: nothing";

  bundle->setInfoString("CFBundleShortVersionString", "2.1");
  make(c);
  events = queued();
  ASSERT_EQ(names(events), (std::vector<std::string>{"$app_installed", "$app_updated"}));
  EXPECT_EQ(*property(events[1], "$previous_version"), AnyCodable("2.0"));
  EXPECT_EQ(*property(events[1], "$version"), AnyCodable("2.1"));
  EXPECT_EQ(prefs->exactString("TLM_installedVersion"), "2.0");
  EXPECT_EQ(prefs->exactString("TLM_lastOpenedVersion"), "2.1");
}

// The blocks share prefs and run in order. The second finds the installed version that the first
// recorded, but with the last-opened version removed, so the previous version reads "unknown". An
// existing installation records both versions without queuing an event. Without a short version
// string, nothing is queued or stored.
TEST_F(TallymereClient, LifecycleEdgeCases) {
  auto c = configuration();
  c.trackAppLifecycleEvents = true;
  {
    SCOPED_TRACE("existing installation");
    auto existing = c;
    existing.existingInstallation = true;
    make(existing);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(prefs->exactString("TLM_installedVersion"), "2.0");
    EXPECT_EQ(prefs->exactString("TLM_lastOpenedVersion"), "2.0");
  }
  {
    SCOPED_TRACE("no last-opened version");
    prefs->remove("TLM_lastOpenedVersion");
    make(c);
    const auto events = queued();
    ASSERT_EQ(names(events), std::vector<std::string>{"$app_updated"});
    EXPECT_EQ(*property(events[0], "$previous_version"), AnyCodable("unknown"));
  }
  {
    SCOPED_TRACE("no short version");
    prefs->clear();
    storage->clear();
    bundle->setInfoString("CFBundleShortVersionString", std::nullopt);
    make(c);
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(prefs->object("TLM_installedVersion") || prefs->object("TLM_lastOpenedVersion"));
  }
}

// Every activation and every resignation starts a flush, whether lifecycle events are on or off.
// "$app_opened" is queued only with lifecycle events on, on becoming active after at least 5 s
// away: 3 s adds nothing, 5 s adds it. The activation right after launch adds nothing.
TEST_F(TallymereClient, ReturningAfterFiveSecondsOrMoreSendsAppOpenedAndEveryActivationFlushes) {
  for (bool lifecycle : {true, false}) {
    SCOPED_TRACE(lifecycle ? "lifecycle events on" : "lifecycle events off");
    storage->clear();
    auto c = configuration();
    c.trackAppLifecycleEvents = lifecycle;
    c.existingInstallation = true;
    auto client = make(c);
    client->track("Load");
    // A failing service keeps the events queued for counting; each activation must upload.
    auto flushes = [&](void (Tallymere::*activation)()) {
      // Each activation gets a fresh scripted failure, so its upload fails and the events stay
      // queued.
      transport->script(TLMError::serverError(500, ""));
      const auto before = transport->uploadCount();
      // Counting before the call lets the check require exactly one new failure line, which shows
      // that this flush has finished.
      const auto settled = debugLog->count("[Tallymere] Flush failed: Server error (500): ");
      (client.get()->*activation)();
      // Uploaded and settled, so that the next activation does not find it in flight.
      return eventually([&] {
        return transport->uploadCount() == before + 1 &&
               debugLog->count("[Tallymere] Flush failed: Server error (500): ") == settled + 1;
      });
    };
    EXPECT_TRUE(flushes(&Tallymere::appDidBecomeActive)) << "the activation after launch";
    EXPECT_TRUE(flushes(&Tallymere::appWillResignActive));
    loop->advance(3s);
    EXPECT_TRUE(flushes(&Tallymere::appDidBecomeActive));
    EXPECT_EQ(names(queued()), std::vector<std::string>{"Load"});

    EXPECT_TRUE(flushes(&Tallymere::appWillResignActive));
    loop->advance(5s);
    EXPECT_TRUE(flushes(&Tallymere::appDidBecomeActive));
    const auto events = queued();
    ASSERT_EQ(events.size(), lifecycle ? 2u : 1u);
    if (lifecycle) {
      EXPECT_EQ(events[1].name(), "$app_opened");
    }
  }
}

// --- identity

TEST(TallymereIdentifyHash, MatchesTheKnownValues) {
  // Known outputs pin the hash, which may carry a leading minus sign, as the second value shows.
  // Missing profile fields hash the same as empty strings.
  EXPECT_EQ(Tallymere::identifyHash("abc", std::nullopt, std::nullopt), "584f762");
  EXPECT_EQ(Tallymere::identifyHash("abcdefghijkl", std::nullopt, std::nullopt), "-471b97ad83317d3a");
  EXPECT_EQ(Tallymere::identifyHash("", std::nullopt, std::nullopt), Tallymere::identifyHash("", "", ""));
}

// identify queues "$identify" only when the profile hash changed or the last send is more than a
// day old. With exactly 86400 s passed nothing is sent, and one more second sends it. An empty
// profile or no profile still sets the user id but queues nothing.
TEST_F(TallymereClient, IdentifySendsIdentifyOnlyWhenTheProfileChangedOrADayHasPassed) {
  auto c = configuration();
  // A 1e9 s flush interval keeps the timer silent, so the queue is never drained and queued()
  // holds every "$identify".
  c.flushInterval = 1e9;  // the day passes without uploads
  auto client = make(c);
  // Counts only "$identify" events in the queue.
  auto identifies = [&] {
    std::size_t n = 0;
    for (const auto& e : queued()) n += e.name() == "$identify";
    return n;
  };
  const UserProfile profile{"a@example.com", "Ann"};
  client->identify("user1", profile);
  client->identify("user1", profile);
  EXPECT_EQ(identifies(), 1u);
  EXPECT_EQ(client->userId(), "user1");
  EXPECT_EQ(prefs->exactString("TLM_userId"), "user1");

  loop->advance(86400s);
  client->identify("user1", profile);
  EXPECT_EQ(identifies(), 1u) << "exactly one day is not yet expired";
  loop->advance(1s);
  client->identify("user1", profile);
  EXPECT_EQ(identifies(), 2u);

  client->identify("user1", UserProfile{"b@example.com", "Ann"});
  EXPECT_EQ(identifies(), 3u);
  client->identify("user1", UserProfile{});
  client->identify("user1");
  EXPECT_EQ(identifies(), 3u) << "no profile fields: nothing to send";

  const auto last = queued().back();
  EXPECT_EQ(*property(last, "email"), AnyCodable("b@example.com"));
  EXPECT_EQ(*property(last, "$anonymous_id"), AnyCodable(client->anonymousId()));
  EXPECT_EQ(last.userId, "user1");
}

// Missing profile fields are left out of the event. "$anonymous_id" is added unless the user id
// equals the anonymous id.
TEST_F(TallymereClient, IdentifyPropertiesLeaveOutWhatIsMissing) {
  auto client = make();
  client->identify("abc", UserProfile{std::nullopt, "Ann"});
  auto e = queued().back();
  EXPECT_TRUE(property(e, "name") && !property(e, "email"));
  EXPECT_TRUE(property(e, "$anonymous_id"));

  // The user id equals the anonymous id: no "$anonymous_id".
  client->identify(client->anonymousId(), UserProfile{"x@example.com", std::nullopt});
  e = queued().back();
  EXPECT_FALSE(property(e, "$anonymous_id"));

  client->identify("abc", std::nullopt);
  client->resetIdentity();
  client->identify("abc", UserProfile{});
  // With no profile fields, nothing is sent and no hash is stored after resetIdentity.
  EXPECT_EQ(prefs->object("TLM_identifyHash"), std::nullopt);
}

// While opted out, identify sets no user id, stores nothing and queues no event.
TEST_F(TallymereClient, IdentifyWhileOptedOutChangesNothing) {
  auto client = make();
  client->optOut();
  client->identify("user1", UserProfile{"a@example.com", "Ann"});
  EXPECT_EQ(client->userId(), std::nullopt);
  EXPECT_FALSE(prefs->object("TLM_userId") || prefs->object("TLM_identifyHash"));
  EXPECT_TRUE(queued().empty());
}

// reset empties the queue, forgets the user, identify state and super properties, and starts a new
// session. Only with clearAnonymousId does it make a new anonymous id and remove the stored local
// experiment assignments. The stored anonymous id always matches the current one, and since the
// hash is gone, the same identify sends again.
TEST_F(TallymereClient, ResetForgetsTheUserTheQueueAndTheSuperProperties) {
  for (bool clearAnonymousId : {false, true}) {
    SCOPED_TRACE(clearAnonymousId ? "clearing the anonymous id" : "keeping the anonymous id");
    auto client = make();
    prefs->set("TLM_localExperimentAssignments", std::string("kept?"));
    client->identify("user1", UserProfile{"a@example.com", std::nullopt});
    client->setSuperProperty("plan", "pro");
    const auto anonymous = client->anonymousId();
    const auto session = client->sessionId();

    client->reset(clearAnonymousId);
    EXPECT_EQ(client->pendingEventCount(), 0);
    EXPECT_EQ(client->userId(), std::nullopt);
    EXPECT_FALSE(prefs->object("TLM_userId") || prefs->object("TLM_identifyHash") ||
                 prefs->object("TLM_identifyTimestamp") || prefs->object("TLM_superProperties"));
    EXPECT_NE(client->sessionId(), session);
    EXPECT_EQ(client->anonymousId() != anonymous, clearAnonymousId);
    EXPECT_EQ(prefs->exactString("TLM_anonymousId"), client->anonymousId());
    EXPECT_EQ(prefs->object("TLM_localExperimentAssignments").has_value(), !clearAnonymousId);

    client->identify("user1", UserProfile{"a@example.com", std::nullopt});
    EXPECT_EQ(names(queued()), std::vector<std::string>{"$identify"}) << "the hash was forgotten";
    // Clearing everything at the end of each pass means the next pass starts from a fresh
    // anonymous id and empty prefs keys.
    client->reset(true);
  }
}

// With the default file storage, opting out persists the choice, drops further tracks and deletes
// the queue file. Opting in persists false and lets tracking resume.
TEST_F(TallymereClient, OptOutPurgesTheQueueFileAndOptInResumes) {
  auto env = environment();
  env.storage = nullptr;
  auto client = Tallymere::make(configuration(), env);
  const auto file = FileEventStorage::defaultFileURL(*files);
  client->track("Load");
  ASSERT_EQ(client->pendingEventCount(), 1);
  ASSERT_TRUE(files->exists(file));

  client->optOut();
  EXPECT_EQ(prefs->exactBool("TLM_optedOut"), true);
  client->track("Load");
  EXPECT_EQ(client->pendingEventCount(), 0);
  EXPECT_FALSE(files->exists(file));

  client->optIn();
  EXPECT_EQ(prefs->exactBool("TLM_optedOut"), false);
  client->track("Load");
  EXPECT_EQ(client->pendingEventCount(), 1);
}

// Starting with a stored opt-out writes nothing to the queue file, not even the install event that
// lifecycle tracking would queue.
TEST_F(TallymereClient, AnOptedOutStartWritesNothingToTheQueueFile) {
  prefs->set("TLM_optedOut", true);
  auto env = environment();
  env.storage = nullptr;
  auto c = configuration();
  c.trackAppLifecycleEvents = true;
  auto client = Tallymere::make(c, env);
  client->track("Load");
  EXPECT_EQ(client->pendingEventCount(), 0);
  EXPECT_FALSE(files->exists(FileEventStorage::defaultFileURL(*files)));
  EXPECT_TRUE(logged("Initialized opted out - tracking disabled"));
}

// --- super properties

TEST_F(TallymereClient, SuperPropertiesAreOneStoredObjectThatEveryEventCarries) {
  // Super properties live as one JSON object under TLM_superProperties. Setting merges and
  // overwrites keys, and removing a missing key changes nothing. A value with no JSON form leaves
  // the stored object as it was. A stored value that can't be read counts as empty, and the next
  // set starts from that empty object. Nested values round-trip, and clear removes the key.
  auto client = make();
  client->setSuperProperty("first", 1);
  client->setSuperProperties(Properties{{"first", 2}, {"second", true}});
  client->removeSuperProperty("first");
  client->removeSuperProperty("missing");
  const auto stored = prefs->data("TLM_superProperties");
  ASSERT_TRUE(stored);
  // The stored bytes are exactly the compact JSON of what remains after the removals.
  EXPECT_EQ(std::string(stored->begin(), stored->end()), R"({"second":true})");
  EXPECT_EQ(client->superProperties(), (Properties{{"second", true}}));

  client->setSuperProperty("when", orvane::platform::WallTime{});  // no JSON form
  client->setSuperProperty("nan", std::nan(""));
  EXPECT_EQ(client->superProperties(), (Properties{{"second", true}}));

  client->track("Load");
  EXPECT_EQ(*property(queued().back(), "second"), AnyCodable(true));

  prefs->set("TLM_superProperties", std::string("not json"));
  EXPECT_TRUE(client->superProperties().empty());
  client->setSuperProperty("nested", Properties{{"list", PropertyList{1, "two"}}});
  EXPECT_EQ(client->superProperties(),
            (Properties{{"nested", Properties{{"list", PropertyList{1, "two"}}}}}));
  client->clearSuperProperties();
  EXPECT_FALSE(prefs->object("TLM_superProperties"));

  // Stored by another version or by hand, nested past what outside JSON may: ignored whole,
  // rather than read by a recursion as deep as the file.
  const std::string deep = R"({"ok":1,"deep":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  // 200000 nested brackets go past the nesting the reader accepts, so the whole stored object is
  // ignored, including its well-formed "ok" key.
  prefs->set("TLM_superProperties", orvane::platform::Bytes(deep.begin(), deep.end()));
  EXPECT_TRUE(client->superProperties().empty());
  client->track("Load");
  EXPECT_EQ(property(queued().back(), "ok"), nullptr);
}

// --- the static entry points

TEST_F(TallymereClient, EveryStaticEntryPointDoesNothingBeforeConfiguration) {
  // With no shared client, every global entry point is a no-op: queries return false, nullopt or
  // empty. None of them makes a client, and none leaves an event, user, super property or opt-out
  // choice for a client configured later. After configure, the same calls act on the new client.
  Tallymere::shutdownShared();
  ASSERT_EQ(Tallymere::shared(), nullptr);
  global::track("Load");
  global::identify("user1", UserProfile{"a@example.com", std::nullopt});
  global::flush();
  global::setSuperProperties(Properties{{"b", 2}});
  global::optOut();
  EXPECT_FALSE(global::isOptedOut());
  EXPECT_EQ(global::resetAnonymousId(), std::nullopt);
  EXPECT_TRUE(global::superProperties().empty());
  EXPECT_EQ(Tallymere::shared(), nullptr) << "no client made on the way";

  // Nothing was kept for a client configured later: no event, user, super property or choice.
  Tallymere::configure(configuration(), environment());
  // Nothing tracked before configuration reached the fixture's storage.
  EXPECT_EQ(storage->eventCount(), 0);
  EXPECT_FALSE(global::isOptedOut());
  EXPECT_TRUE(global::superProperties().empty());
  EXPECT_FALSE(prefs->object("TLM_userId"));
  EXPECT_EQ(transport->uploadCount(), 0u);
  global::setSuperProperty("a", 1);
  global::track("Load");
  global::optOut();
  EXPECT_TRUE(global::isOptedOut());
  EXPECT_EQ(global::superProperties(), (Properties{{"a", 1}}));
  EXPECT_TRUE(global::resetAnonymousId().has_value());
}

}  // namespace
}  // namespace tallymere::testing

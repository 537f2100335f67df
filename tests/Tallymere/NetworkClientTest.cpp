/*
 * Exercises the network client that uploads event batches and fetches experiment assignments and
 * configs. It runs over a real curl-based HTTP transport against a loopback server whose answers
 * each test scripts, and a simulated main loop acts as the client's clock. Simulated system and
 * bundle info feed the host description that ends up in headers. The fixture builds clients and
 * collects their debug lines, and Outcome turns each asynchronous completion into a blocking wait
 * of at most ten seconds. Requests are checked afterwards from the server's record, in arrival
 * order. Static helpers are tested on their own: Retry-After parsing, error-message extraction,
 * error descriptions and gzip compression.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/Host/CurlHttpClient.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimSystem.h"
#include "Tallymere/Gzip.h"
#include "Tallymere/JSONCoding.h"
#include "Tallymere/NetworkClient.h"
#include "support/LoopbackHttpServer.h"

namespace tallymere {
namespace {

using namespace std::chrono_literals;
using orvane::platform::host::CurlHttpClient;
using orvane::sim::SimBundle;
using orvane::sim::SimMainLoop;
using orvane::sim::SimSystemInfo;
using orvane::testing::LoopbackHttpServer;
using orvane::testing::RecordedRequest;
using orvane::testing::ScriptedResponse;

// Every fixture client is built with this key, and the tests expect it back verbatim in X-TLM-Key
// for uploads and after "Bearer " for fetches.
const std::string kKey = "phc_live_0123456789abcdefghijklmnopqrstuv";

// Holds the one result of a completion; waits in real time, bounded.
template <class T>
class Outcome {
 public:
  // The callback captures a raw this, so the Outcome must outlive every call the client could
  // still make. Each call bumps calls_ and overwrites the result, which lets calls() expose a
  // second completion that wait() alone would hide.
  std::function<void(T)> callback() {
    return [this](T result) {
      std::lock_guard lock(mutex_);
      ++calls_;
      result_.emplace(std::move(result));
      // Notifying while the lock is held means a waiter can't see the result half-written.
      changed_.notify_all();
    };
  }
  // The returned reference points into this Outcome, so it stays valid only while the Outcome
  // lives and no later call replaces the result. Calling wait() again after a result has arrived
  // returns at once.
  const T& wait() {
    std::unique_lock lock(mutex_);
    // With a predicate, wait_for also absorbs spurious wakeups, and it returns false only if the
    // result is still empty when the ten seconds run out.
    if (!changed_.wait_for(lock, 10s, [&] { return result_.has_value(); })) {
      ADD_FAILURE() << "no completion within 10 s";
      // The process is aborted rather than allowed to return, because dereferencing the empty
      // optional below would be undefined and a pending callback could later write into a
      // destroyed Outcome.
      std::abort();
    }
    return *result_;
  }
  // Unlike wait(), this never blocks, so a test can show that a completion had already run before
  // the call that started it returned.
  bool arrived() const {
    std::lock_guard lock(mutex_);
    return result_.has_value();
  }
  int calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  // Mutable so that the const accessors can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<T> result_;
  int calls_ = 0;
};

using Upload = Outcome<Result<void>>;
using Assignments = Outcome<Result<std::map<std::string, std::string>>>;
using Configs = Outcome<Result<std::vector<TLMExperimentConfig>>>;

// Undoes a gzip stream in a single shot. In zlib, windowBits 31 (15 plus 16) selects the gzip
// wrapper. The output buffer is fixed at 64 KiB and Z_FINISH requires the whole stream to fit, so
// a larger result fails the EXPECT instead of growing the buffer.
std::string inflated(std::string_view gzip) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, 31), Z_OK);
  std::string out(64 * 1024, '\0');
  // zlib's next_in is non-const, but inflate only reads the input, so the cast does not lead to
  // writes.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  stream.avail_in = static_cast<uInt>(gzip.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  // Bytes produced equal the buffer size minus what is left of avail_out. For example, a 5004-byte
  // result leaves 65536 − 5004 free, and the string is trimmed to 5004.
  out.resize(out.size() - stream.avail_out);
  inflateEnd(&stream);
  return out;
}

// Members are built in declaration order, so server is up before the transport, and host is built
// from system and bundle. Later setInfoString calls on bundle therefore show up in clients made
// afterwards. Destruction runs in reverse, so the server outlives everything that might still talk
// to it.
class NetworkClientTest : public ::testing::Test {
 protected:
  NetworkClientTest() {
    // The expected User-Agent and X-TLM-Platform-Version in the tests below carry 14.2.1, which
    // the client must take from this string.
    system->setOperatingSystemVersionString("Version 14.2.1 (Build 23C71)");
    bundle->setInfoString("CFBundleIdentifier", "com.example.host");
    // What the service answers when a test scripts nothing.
    server.setHandler([](const RecordedRequest& request) {
      // The upload table below counts only 204 as success, so unscripted uploads succeed with this
      // default.
      if (request.path() == "/v1/events") return ScriptedResponse::withStatus(204);
      if (request.path() == "/v1/experiments/configs") return ScriptedResponse::ok(R"({"experiments":[]})");
      // Any other path, which here is the assignment fetch, gets an empty but well-formed
      // assignment object, so fetches that script nothing succeed too.
      return ScriptedResponse::ok(R"({"assigned_variants":{}})");
    });
  }

  TLMConfiguration configuration() const {
    // The service URL is the loopback server's, and .value() takes it as given that make succeeds
    // for it.
    TLMConfiguration c(kKey, ServiceSettings::make(server.baseUrl(), "tallymere-cpp").value());
    // Debug logging is on by default so that debugSink receives the lines that
    // DebugLinesOnlyWhenSwitchedOn checks.
    c.enableDebugLogging = true;
    return c;
  }

  // Without a configuration, the fixture's default is used. The 10 s default timeout matches
  // Outcome's wait bound, and tests of transport failures pass a short one so that each failure
  // settles well inside that bound.
  std::unique_ptr<NetworkClient> makeClient(std::optional<TLMConfiguration> c = std::nullopt,
                                            orvane::platform::Ticks timeout = 10s) {
    NetworkClient::Options options;
    options.requestTimeout = timeout;
    // The sink may be called from the transport's threads while the test thread reads lines, hence
    // the mutex.
    options.debugSink = [this](std::string_view line) {
      std::lock_guard lock(linesMutex);
      lines.emplace_back(line);
    };
    return std::make_unique<NetworkClient>(c ? *c : configuration(), http, host, clock, options);
  }

  std::vector<std::string> debugLines() const {
    std::lock_guard lock(linesMutex);
    // Returns a copy taken under the lock, so callers can iterate while the client keeps
    // appending.
    return lines;
  }

  // Each event has the same name, the same pad property and the same fixed wall time. The encoded
  // size of a batch therefore changes only with the pad length, which
  // BodiesAboveOneKilobyteGoGzipped relies on to hit exact sizes.
  static std::vector<TLMEvent> events(std::size_t n, std::string pad = {}) {
    std::vector<TLMEvent> out;
    for (std::size_t i = 0; i < n; ++i) {
      out.emplace_back("Load", Properties{{"pad", pad}}, orvane::platform::WallTime(1740838029512ms));
    }
    return out;
  }

  // Runs sendEvents synchronously. The local Outcome is safe to destroy on return because wait()
  // either has the result or aborts the process.
  Result<void> upload(NetworkClient& client, std::vector<TLMEvent> batch, TLMEventContext context = {}) {
    Upload outcome;
    client.sendEvents(std::move(batch), std::move(context), outcome.callback());
    return outcome.wait();
  }

  LoopbackHttpServer server;
  std::shared_ptr<CurlHttpClient> http = std::make_shared<CurlHttpClient>();
  std::shared_ptr<SimMainLoop> clock = std::make_shared<SimMainLoop>();
  std::shared_ptr<SimSystemInfo> system = std::make_shared<SimSystemInfo>();
  std::shared_ptr<SimBundle> bundle = std::make_shared<SimBundle>();
  // The host holds the same system and bundle objects that the tests change afterwards.
  std::shared_ptr<MacHostInfo> host = std::make_shared<MacHostInfo>(system, bundle);
  mutable std::mutex linesMutex;
  std::vector<std::string> lines;
};

// The headers this client sets, in the order they were sent (the transport adds its own).
std::vector<std::pair<std::string, std::string>> ownHeaders(const RecordedRequest& request) {
  // Keeps only headers the client sets, in recorded order, so comparing the vectors checks order
  // as well as values. rfind with position 0 is a starts-with test for the X-TLM- prefix.
  std::vector<std::pair<std::string, std::string>> own;
  for (const auto& [name, value] : request.headers) {
    if (name == "Content-Type" || name == "User-Agent" || name == "Authorization" ||
        name.rfind("X-TLM-", 0) == 0 || name == "Content-Encoding") {
      own.emplace_back(name, value);
    }
  }
  return own;
}

// Every upload carries the same common header block in a fixed order, followed by optional ones. A
// bundle id set in the configuration wins over the host's. With neither set, no bundle id header
// is sent. A wrapper name and version add two headers at the end. A fresh client is made per case
// so that each one reads the changed bundle and configuration.
TEST_F(NetworkClientTest, UploadSendsEveryHeaderInOrder) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const Headers common = {
      {"Content-Type", "application/json"},
      {"X-TLM-Key", kKey},
      {"User-Agent", "Tallymere/0.11.0 (macOS; OS 14.2.1)"},
      {"X-TLM-SDK", "tallymere-cpp"},
      {"X-TLM-SDK-Version", "0.11.0"},
      {"X-TLM-Platform", "macos"},
      {"X-TLM-Platform-Version", "14.2.1"},
  };
  struct Case {
    const char* what;
    std::optional<std::string> configuredBundleId;
    std::optional<std::string> hostBundleId;
    bool wrapper;
    Headers extra;
  };
  const Case cases[] = {
      {"configured bundle id wins",
       "com.example.configured",
       "com.example.host",
       false,
       {{"X-TLM-Bundle-Id", "com.example.configured"}}},
      {"host bundle id", std::nullopt, "com.example.host", false, {{"X-TLM-Bundle-Id", "com.example.host"}}},
      {"no bundle id at all", std::nullopt, std::nullopt, false, {}},
      {"wrapper",
       std::nullopt,
       std::nullopt,
       true,
       {{"X-TLM-Wrapper", "flutter"}, {"X-TLM-Wrapper-Version", "3.1"}}},
  };
  for (const auto& k : cases) {
    // Passing nullopt removes the identifier that the fixture constructor set, which the "no
    // bundle id at all" case needs.
    bundle->setInfoString("CFBundleIdentifier", k.hostBundleId);
    auto c = configuration();
    c.bundleId = k.configuredBundleId;
    if (k.wrapper) {
      c.wrapperName = "flutter";
      c.wrapperVersion = "3.1";
    }
    auto client = makeClient(c);
    // Counting before and after proves that the upload made exactly one request.
    const auto before = server.requestCount();
    ASSERT_TRUE(upload(*client, events(1)).ok()) << k.what;
    ASSERT_EQ(server.requestCount(), before + 1);
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/events");
    Headers expected = common;
    // The extra headers must come after the whole common block.
    expected.insert(expected.end(), k.extra.begin(), k.extra.end());
    EXPECT_EQ(ownHeaders(request), expected) << k.what;
  }
}

// The cut-off is inclusive: a 1024-byte JSON payload goes as is, while 1025 bytes and more go
// gzipped with Content-Encoding set. The padding makes the encoded payload hit each target size
// exactly.
TEST_F(NetworkClientTest, BodiesAboveOneKilobyteGoGzipped) {
  auto client = makeClient();
  TLMEventContext context;
  // The same context is passed to upload below, so the locally encoded payload matches byte for
  // byte what the client sends.
  context.platform = "macos";
  const auto baseSize = json::encodePayload(events(2), context).size();
  // Keeps size - baseSize from wrapping around as an unsigned subtraction.
  ASSERT_LT(baseSize, 1024u);
  for (const std::size_t size : {std::size_t{1024}, std::size_t{1025}, std::size_t{1900}}) {
    // Two events, so the padding splits over both.
    const auto pad = size - baseSize;
    // The odd byte goes to the second event. For example, with a base of 300 and a target of 1025,
    // pad is 725, split into 362 'a' and 363 'b'.
    auto batch = events(1, std::string(pad / 2, 'a'));
    auto second = events(1, std::string(pad - pad / 2, 'b'));
    batch.push_back(second.front());
    const auto payload = json::encodePayload(batch, context);
    ASSERT_EQ(payload.size(), size);

    ASSERT_TRUE(upload(*client, batch, context).ok());
    const auto request = server.requests().back();
    const auto* encoding = request.header("Content-Encoding");
    // The inclusive limit: exactly 1024 bytes still goes uncompressed and unchanged.
    if (size <= 1024) {
      EXPECT_EQ(encoding, nullptr);
      EXPECT_EQ(request.body, payload);
    } else {
      ASSERT_NE(encoding, nullptr) << size;
      EXPECT_EQ(*encoding, "gzip");
      // The runs of one letter compress well, so the gzipped body is strictly smaller than the
      // JSON.
      EXPECT_LT(request.body.size(), payload.size());
      EXPECT_EQ(inflated(request.body), payload);
    }
  }
}

// Only 204 counts as success for an upload, and every other 2xx is an unexpected status. A 400
// quotes the error body by the errorMessage rules tested below, 401 ignores its body, and 403
// quotes it. A 429 without Retry-After backs off 60 s. Every status from 500 to 599 is a server
// error carrying its code, while 404, 499 and 600 fall through to unexpected.
TEST_F(NetworkClientTest, UploadStatusTable) {
  struct Case {
    int status;
    std::string body;
    std::optional<TLMError> expected;  // nullopt: success
  };
  const Case cases[] = {
      {204, "", std::nullopt},
      {200, "", TLMError::unexpectedStatusCode(200)},
      {201, "", TLMError::unexpectedStatusCode(201)},
      {202, "", TLMError::unexpectedStatusCode(202)},
      {400, R"({"error":"bad event name"})", TLMError::badRequest("bad event name")},
      {400, R"({"error":17})", TLMError::badRequest(R"({"error":17})")},
      {400, "plain words", TLMError::badRequest("plain words")},
      {400, "", TLMError::badRequest("")},
      {400, "\xFF\xFE", TLMError::badRequest("Unknown error")},
      {401, R"({"error":"x"})", TLMError::unauthorized()},
      {403, R"({"error":"project disabled"})", TLMError::forbidden("project disabled")},
      {404, "", TLMError::unexpectedStatusCode(404)},
      {429, "", TLMError::rateLimited(60)},
      {499, "", TLMError::unexpectedStatusCode(499)},
      {500, R"({"error":"boom"})", TLMError::serverError(500, "boom")},
      {503, "down", TLMError::serverError(503, "down")},
      {599, "", TLMError::serverError(599, "")},
      {600, "", TLMError::unexpectedStatusCode(600)},
  };
  for (const auto& k : cases) {
    auto client = makeClient();  // fresh: a 429 gates later uploads of the same client
    // A queued response answers the next request in place of the default handler.
    server.enqueue(ScriptedResponse::withStatus(k.status, k.body));
    const auto result = upload(*client, events(1));
    if (!k.expected) {
      EXPECT_TRUE(result.ok()) << k.status;
    } else {
      ASSERT_FALSE(result.ok()) << k.status;
      // The description is printed so that a mismatch shows both errors readably.
      EXPECT_EQ(result.error(), *k.expected) << k.status << " " << result.error().description();
    }
  }
}

// A 429 records a deadline on the client's clock. Until that deadline, sendEvents completes at
// once with the remaining time and sends nothing. From the deadline on, uploads go out again.
TEST_F(NetworkClientTest, RateLimitedUploadGatesLaterUploadsUntilTheBackOffPassed) {
  auto client = makeClient();
  server.enqueue(ScriptedResponse::withStatus(429).header("Retry-After", "120"));
  EXPECT_EQ(upload(*client, events(1)).error(), TLMError::rateLimited(120));
  ASSERT_EQ(server.requestCount(), 1u);

  // Within the back-off: refused on the caller's thread, before returning, without a request.
  clock->advance(20s);
  // The deadline is 120 s after the 429. With 20 s of simulated time passed, 100 s remain, and the
  // refusal reports exactly that.
  Upload refused;
  client->sendEvents(events(1), {}, refused.callback());
  ASSERT_TRUE(refused.arrived());
  EXPECT_EQ(refused.wait().error(), TLMError::rateLimited(100));
  EXPECT_EQ(server.requestCount(), 1u);

  // At the back-off's end uploads go out again; the passed date does not block.
  clock->advance(100s);
  EXPECT_TRUE(upload(*client, events(1)).ok());
  EXPECT_EQ(server.requestCount(), 2u);
  clock->advance(1000s);
  EXPECT_TRUE(upload(*client, events(1)).ok());
}

// A numeric Retry-After is used as it stands, including 0 and negative values, while a date form,
// a word or a missing header all fall back to 60. The simulated clock never moves here, so a
// positive back-off refuses the next upload with its full value, and one of zero or less lets it
// through.
TEST_F(NetworkClientTest, RetryAfterHeaderDecidesTheBackOff) {
  struct Case {
    std::optional<std::string> header;
    double backOff;
  };
  const Case cases[] = {
      {"1.5", 1.5}, {"0", 0},           {"-5", -5}, {"Wed, 21 Oct 2015 07:28:00 GMT", 60},
      {"soon", 60}, {std::nullopt, 60},
  };
  for (const auto& k : cases) {
    auto client = makeClient();
    auto response = ScriptedResponse::withStatus(429);
    // The header is added only when the case has one, so nullopt covers a 429 without Retry-After.
    if (k.header) response.header("Retry-After", *k.header);
    server.enqueue(response);
    EXPECT_EQ(upload(*client, events(1)).error(), TLMError::rateLimited(k.backOff))
        << k.header.value_or("none");
    // Zero and negative back-offs block nothing.
    const auto before = server.requestCount();
    const auto next = upload(*client, events(1));
    // A back-off of zero or less means one more request reached the server. A positive one means
    // none did.
    EXPECT_EQ(server.requestCount(), before + (k.backOff <= 0 ? 1 : 0));
    if (k.backOff > 0) {
      EXPECT_EQ(next.error(), TLMError::rateLimited(k.backOff));
    }
  }
}

// Retry-After must be a single finite decimal number with an optional sign, fraction and exponent,
// filling the whole text. For example, "1e2" gives 100 and ".5" gives 0.5. Surrounding whitespace,
// a doubled sign, hex, nan, inf, out-of-range values like 1e400, trailing letters and date forms
// all give nullopt.
TEST(NetworkClientParseTest, RetryAfterAcceptsOneDecimalNumberOnly) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"120", 120}, {"1.5", 1.5},  {"+3", 3},
      {"-5", -5},   {"0", 0},      {"1e2", 100},
      {".5", 0.5},  {" 120", {}},  {"120 ", {}},
      {"", {}},     {"+-3", {}},   {"--3", {}},
      {"0x10", {}}, {"nan", {}},   {"inf", {}},
      {"-inf", {}}, {"1e400", {}}, {"12abc", {}},
      {"\t1", {}},  {"+", {}},     {"Wed, 21 Oct 2015 07:28:00 GMT", {}},
  };
  // The text is printed in quotes so that leading or trailing whitespace shows in a failure.
  for (const auto& k : cases)
    EXPECT_EQ(NetworkClient::parseRetryAfter(k.text), k.seconds) << '"' << k.text << '"';
}

// A missing body gives "Unknown error", and so does the two-byte body case. A JSON object whose
// "error" is a string yields that string, and any other body, JSON or not, is quoted whole. Beyond
// 200 characters, the first 200 are kept plus an ellipsis. For example, 100 'a' and 150 'b' become
// 100 'a', 100 'b' and the ellipsis, while exactly 200 'c' stays unchanged.
TEST(NetworkClientParseTest, ErrorMessageOfAnErrorBody) {
  struct Case {
    std::optional<std::string> body;
    std::string message;
  };
  const Case cases[] = {
      {std::nullopt, "Unknown error"},
      {R"({"error":"Invalid event"})", "Invalid event"},
      {R"({"error":{"code":1}})", R"({"error":{"code":1}})"},
      {R"(["error"])", R"(["error"])"},
      {"Service unavailable", "Service unavailable"},
      {"", ""},
      {std::string("\xC3\x28", 2), "Unknown error"},
      // A long answer is quoted up to its 200th character.
      {std::string(100, 'a') + std::string(150, 'b'), std::string(100, 'a') + std::string(100, 'b') + "\u2026"},
      {R"({"error":")" + std::string(5000, 'e') + "\"}", std::string(200, 'e') + "\u2026"},
      {std::string(200, 'c'), std::string(200, 'c')},
  };
  for (const auto& k : cases) EXPECT_EQ(NetworkClient::errorMessage(k.body), k.message);
}

// The rate-limited text drops the fraction, so 59.9 reads 59, and -0.5 reads 0. A huge value such
// as 1e20 is printed with all its digits rather than in exponent form.
TEST(TLMErrorTest, Descriptions) {
  struct Case {
    TLMError error;
    const char* text;
  };
  const Case cases[] = {
      {TLMError::networkError("The request timed out."), "Network error: The request timed out."},
      {TLMError::encodingError("x"), "Failed to encode events: x"},
      {TLMError::badRequest("m"), "Bad request: m"},
      {TLMError::forbidden("m"), "Forbidden: m"},
      {TLMError::rateLimited(59.9), "Rate limited. Retry after 59 seconds"},
      {TLMError::rateLimited(-0.5), "Rate limited. Retry after 0 seconds"},
      {TLMError::rateLimited(1e20), "Rate limited. Retry after 100000000000000000000 seconds"},
      {TLMError::serverError(503, "down"), "Server error (503): down"},
      {TLMError::unexpectedStatusCode(200), "Unexpected status code: 200"},
      {TLMError::invalidEventName("9x"),
       "Invalid event name '9x'. Must be alphanumeric + underscore, start with letter, max 255 chars"},
      {TLMError::invalidResponse(), "Invalid response from server"},
      {TLMError::unauthorized(), "Invalid or missing API key"},
  };
  for (const auto& k : cases) EXPECT_EQ(k.error.description(), k.text);
}

// Fetches are GETs with no body, and of the client's own headers they carry only Authorization
// with the bearer key and the User-Agent: no X-TLM-* and no Content-Type. Unknown fields in an
// answer, like "extra", are ignored.
TEST_F(NetworkClientTest, FetchesSendOnlyTheBearerKeyAndTheUserAgent) {
  auto client = makeClient();
  server.enqueue(ScriptedResponse::ok(R"({"assigned_variants":{"Checkout":"b"},"extra":true})"));
  Assignments assignments;
  // Both ids contain characters that must be percent-encoded in a query. The expected target below
  // encodes $ as %24, a space as %20, & as %26, = as %3D, + as %2B and # as %23.
  client->fetchExperiments("$anon_abc def&x=1", "a+b#", assignments.callback());
  ASSERT_TRUE(assignments.wait().ok());
  // wait() returns the stored result again without blocking, so it can be read twice.
  EXPECT_EQ(assignments.wait().value(), (std::map<std::string, std::string>{{"Checkout", "b"}}));

  server.enqueue(
      ScriptedResponse::ok(R"({"experiments":[{"id":"e1","name":"Checkout","variants":["a","b"]}]})"));
  Configs configs;
  client->fetchExperimentConfigs(configs.callback());
  ASSERT_TRUE(configs.wait().ok());
  EXPECT_EQ(configs.wait().value(), (std::vector<TLMExperimentConfig>{{"e1", "Checkout", {"a", "b"}}}));

  Assignments withoutAnonymous;
  // Without an anonymous id, the anonymous_id parameter is left out of the query entirely.
  client->fetchExperiments("user-1", std::nullopt, withoutAnonymous.callback());
  withoutAnonymous.wait();

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v1/experiments?user_id=%24anon_abc%20def%26x%3D1&anonymous_id=a%2Bb%23");
  EXPECT_EQ(requests[1].target, "/v1/experiments/configs");
  EXPECT_EQ(requests[2].target, "/v1/experiments?user_id=user-1");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Authorization", "Bearer " + kKey}, {"User-Agent", "Tallymere/0.11.0 (macOS; OS 14.2.1)"}};
  for (const auto& request : requests) {
    EXPECT_EQ(ownHeaders(request), expected) << request.target;
    EXPECT_TRUE(request.body.empty());
  }
}

// A single client serves every case, which works only because a 429 to a fetch records no
// back-off, as the final upload shows. An assignment fetch succeeds only on 200 with an
// "assigned_variants" object of string values. Unlike an upload, a fetch maps 204 and 400 to an
// unexpected status, and so it does with 302. A config fetch needs an "experiments" list whose
// entries each have an id, a name and a list of string variants.
TEST_F(NetworkClientTest, FetchStatusTable) {
  struct Case {
    int status;
    std::string body;
    std::optional<TLMError> expected;  // nullopt: success
  };
  const Case assignmentCases[] = {
      {200, R"({"assigned_variants":{}})", std::nullopt},
      {200, R"({})", TLMError::invalidResponse()},
      {200, "", TLMError::invalidResponse()},
      {200, "not json", TLMError::invalidResponse()},
      {200, R"({"assigned_variants":{"e":1}})", TLMError::invalidResponse()},
      {200, R"({"assigned_variants":["e"]})", TLMError::invalidResponse()},
      {204, "", TLMError::unexpectedStatusCode(204)},
      {400, R"({"error":"x"})", TLMError::unexpectedStatusCode(400)},
      {401, "", TLMError::unauthorized()},
      {403, R"({"error":"no"})", TLMError::forbidden("no")},
      {429, "", TLMError::rateLimited(60)},
      {503, "busy", TLMError::serverError(503, "busy")},
      {302, "", TLMError::unexpectedStatusCode(302)},
  };
  auto client = makeClient();
  for (const auto& k : assignmentCases) {
    // Each case queues exactly one response, and the single fetch that follows consumes it.
    server.enqueue(ScriptedResponse::withStatus(k.status, k.body));
    Assignments outcome;
    client->fetchExperiments("u", "a", outcome.callback());
    const auto& result = outcome.wait();
    if (!k.expected) {
      EXPECT_TRUE(result.ok()) << k.status << " " << k.body;
    } else {
      ASSERT_FALSE(result.ok()) << k.status << " " << k.body;
      EXPECT_EQ(result.error(), *k.expected) << k.status << " " << k.body;
    }
  }

  const Case configCases[] = {
      {200, R"({"experiments":[]})", std::nullopt},
      {200, R"({"experiments":[{"id":"1","name":"n"}]})", TLMError::invalidResponse()},
      {200, R"({"experiments":[{"id":"1","name":"n","variants":[1]}]})", TLMError::invalidResponse()},
      {200, R"({"assigned_variants":{}})", TLMError::invalidResponse()},
      {204, "", TLMError::unexpectedStatusCode(204)},
      {500, "", TLMError::serverError(500, "")},
  };
  for (const auto& k : configCases) {
    server.enqueue(ScriptedResponse::withStatus(k.status, k.body));
    Configs outcome;
    client->fetchExperimentConfigs(outcome.callback());
    const auto& result = outcome.wait();
    if (!k.expected) {
      EXPECT_TRUE(result.ok()) << k.status << " " << k.body;
    } else {
      ASSERT_FALSE(result.ok()) << k.status << " " << k.body;
      EXPECT_EQ(result.error(), *k.expected) << k.status << " " << k.body;
    }
  }

  // A 429 to a fetch leaves uploads ungated.
  const auto before = server.requestCount();
  EXPECT_TRUE(upload(*client, events(1)).ok());
  // The request reaching the server proves the upload was not refused locally.
  EXPECT_EQ(server.requestCount(), before + 1);
}

// With a 200 ms request timeout, four failures each surface as a network error with non-empty
// text: an answer that comes too late, a dropped connection, a reply that is not HTTP, and a reply
// that never comes. A fetch over a dropped connection fails the same way, and so does an upload
// once the server has stopped.
TEST_F(NetworkClientTest, TimeOutsAndTransportFailuresAreNetworkErrors) {
  auto client = makeClient(std::nullopt, 200ms);
  const ScriptedResponse failures[] = {
      ScriptedResponse::withStatus(204).after(5s),
      ScriptedResponse::drop(),
      [] {
        // raw carries text sent on the connection in place of a well-formed response.
        auto garbage = ScriptedResponse::withStatus(204);
        garbage.raw = "this is not HTTP\r\n\r\n";
        return garbage;
      }(),
      ScriptedResponse::hang(),
  };
  for (const auto& failure : failures) {
    server.enqueue(failure);
    const auto result = upload(*client, events(1));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), TLMError::Kind::networkError) << result.error().description();
    EXPECT_FALSE(result.error().text().empty());
  }

  Assignments fetch;
  server.enqueue(ScriptedResponse::drop());
  client->fetchExperiments("u", std::nullopt, fetch.callback());
  EXPECT_EQ(fetch.wait().error().kind(), TLMError::Kind::networkError);

  // Nothing listens any more.
  server.stop();
  EXPECT_EQ(upload(*client, events(1)).error().kind(), TLMError::Kind::networkError);
}

TEST_F(NetworkClientTest, LongAnswersAreRefusedOrQuotedBriefly) {
  auto client = makeClient();
  // Past 1 MiB the answer is not read at all: the batch fails as a network error (kept).
  server.enqueue(ScriptedResponse::withStatus(500, std::string((1 << 20) + 1, 'x')));
  // A body one byte over 1 MiB fails the upload as a network error with this exact text, even
  // though its status of 500 would otherwise make it a server error.
  auto result = upload(*client, events(1));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), TLMError::Kind::networkError);
  EXPECT_EQ(result.error().text(), "Response body larger than 1048576 bytes");

  Assignments fetch;
  // 2 << 20 is 2 MiB of value, so a fetch answer far over the limit fails as a network error
  // instead of being parsed.
  server.enqueue(ScriptedResponse::ok(R"({"assigned_variants":{"a":")" + std::string(2 << 20, 'v') + "\"}}"));
  client->fetchExperiments("u", std::nullopt, fetch.callback());
  EXPECT_EQ(fetch.wait().error().kind(), TLMError::Kind::networkError);

  // Within it, the error and every debug line quote only the beginning.
  server.enqueue(ScriptedResponse::withStatus(400, std::string(1 << 20, 'y')));
  // Exactly 1 << 20 bytes is still within the limit, so the body is read and the error quotes only
  // its first 200 characters plus the ellipsis.
  result = upload(*client, events(1));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), TLMError::badRequest(std::string(200, 'y') + "\u2026"));
  // Every debug line staying under 400 characters shows the 1 MiB body was never logged whole.
  // substr keeps a failing line's output short.
  for (const auto& line : debugLines()) EXPECT_LT(line.size(), 400u) << line.substr(0, 80);
}

// After the client is destroyed with an upload in flight, its completion must never run, not even
// when the transport shuts down and finishes the pending transfer.
TEST_F(NetworkClientTest, AnswerAfterTheClientIsGoneIsDropped) {
  auto client = makeClient();
  server.enqueue(ScriptedResponse::hang());
  Upload outcome;
  client->sendEvents(events(1), {}, outcome.callback());
  // Waiting until the server holds the request ensures that the client is destroyed mid-flight,
  // not before anything was sent.
  ASSERT_TRUE(server.waitForRequests(1));
  client.reset();
  // Destroying the transport completes what is in flight, before it returns.
  http.reset();
  // Zero calls means the dropped completion never touched the Outcome, which is still alive here.
  EXPECT_EQ(outcome.calls(), 0);
}

// With debug logging on, each upload logs its URL and its exact request body. A success adds a
// line with the event count, and a 429 adds the back-off with one decimal, so Retry-After "2"
// prints 2.0. With logging off, a successful upload logs nothing.
TEST_F(NetworkClientTest, DebugLinesOnlyWhenSwitchedOn) {
  auto client = makeClient();
  TLMEventContext context;
  context.userId = "u";
  const auto batch = events(1);
  ASSERT_TRUE(upload(*client, batch, context).ok());
  server.enqueue(ScriptedResponse::withStatus(429).header("Retry-After", "2"));
  // This upload goes without a context, which the expected body line matches by encoding an empty
  // context.
  upload(*client, events(1));
  const std::vector<std::string> expected = {
      "[Tallymere] Sending 1 events to " + server.url("/v1/events"),
      "[Tallymere] Request body: " + json::encodePayload(batch, context),
      "[Tallymere] Successfully sent 1 events",
      "[Tallymere] Sending 1 events to " + server.url("/v1/events"),
      "[Tallymere] Request body: " +
          json::encodePayload(events(1), std::optional<TLMEventContext>(TLMEventContext{})),
      "[Tallymere] Rate limited, retry after 2.0 seconds",
  };
  auto got = debugLines();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The second body line carries an event whose id was generated inside the client, so the batch
    // encoded here can't match it byte for byte.
    if (i == 4) continue;  // a fresh event id
    EXPECT_EQ(got[i], expected[i]);
  }

  auto quiet = configuration();
  quiet.enableDebugLogging = false;
  lines.clear();
  auto silent = makeClient(quiet);
  ASSERT_TRUE(upload(*silent, events(1)).ok());
  EXPECT_TRUE(debugLines().empty());
}

// An empty input gives no result. A non-empty one begins with the gzip magic bytes 0x1F 0x8B and
// inflates back to the exact input.
TEST(GzipTest, CompressesToARealGzipStream) {
  EXPECT_FALSE(gzipCompress(""));
  const std::string input = std::string(5000, 'x') + "tail";
  const auto compressed = gzipCompress(input);
  ASSERT_TRUE(compressed);
  ASSERT_GE(compressed->size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>((*compressed)[0]), 0x1F);
  EXPECT_EQ(static_cast<unsigned char>((*compressed)[1]), 0x8B);
  EXPECT_EQ(inflated(*compressed), input);
}

}  // namespace
}  // namespace tallymere

/*
 * Exercises CurlHttpClient against LoopbackHttpServer, which answers with scripted or handler-made
 * responses and records every request it receives. A request goes out through send(request,
 * completion), and the completion runs on the client's own thread. Probe collects those
 * completions under a mutex and lets the test thread block until one arrives. The tests cover
 * status codes, exact request bytes, methods, large uploads, response size limits, timeouts,
 * transport failures, URL and request refusals, plain HTTP to loopback, redirect handling,
 * threading and shutdown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Platform/Host/CurlHttpClient.h"
#include "Platform/Http.h"
#include "support/LoopbackHttpServer.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::HttpCompletion;
using platform::HttpError;
using platform::HttpHeader;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::HttpResult;
using platform::host::CurlHttpClient;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ScriptedResponse;

// Collects completions; waits in real time, bounded.
class Probe {
 public:
  // The completion captures this, so the Probe must outlive the request; each call stores the
  // result together with the thread it ran on and wakes any waiter.
  HttpCompletion callback() {
    return [this](HttpResult result) {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(result));
      threads_.push_back(std::this_thread::get_id());
      changed_.notify_all();
    };
  }

  // The first result, once it arrived; fails the test after 10 s.
  HttpResult wait() {
    // Blocks until a first result arrives and returns a copy of it; if none comes in time, it
    // reports a failure and returns a Transport error so the caller goes on.
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 60s, [&] { return !results_.empty(); })) {  // bounds a hang
      ADD_FAILURE() << "no completion within 10 s";
      return HttpError{HttpError::Kind::Transport, "test: no completion"};
    }
    return results_.front();
  }

  // Used to show that a request completed exactly once.
  std::size_t calls() const {
    std::lock_guard lock(mutex_);
    return results_.size();
  }

  std::thread::id thread() const {
    std::lock_guard lock(mutex_);
    // A default thread id means no completion has run yet.
    return threads_.empty() ? std::thread::id() : threads_.front();
  }

 private:
  // Mutable so the const readers can lock it too.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<HttpResult> results_;
  std::vector<std::thread::id> threads_;
};

// Only the URL and headers are set; the method and everything else keep HttpRequest's defaults.
HttpRequest get(std::string url, std::vector<HttpHeader> headers = {}) {
  HttpRequest request;
  request.url = std::move(url);
  request.headers = std::move(headers);
  return request;
}

// Sends and blocks for the first completion, which makes an asynchronous send look synchronous.
HttpResult sendAndWait(platform::HttpClient& client, HttpRequest request) {
  Probe probe;
  client.send(std::move(request), probe.callback());
  return probe.wait();
}

// An error of this kind that says what went wrong.
::testing::AssertionResult isError(const HttpResult& result, HttpError::Kind kind) {
  if (const auto* error = std::get_if<HttpError>(&result)) {
    // A matching kind alone is not enough: an empty message also fails, so every error explains
    // itself.
    if (error->kind == kind && !error->message.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "error kind " << static_cast<int>(error->kind) << ": " << error->message;
  }
  return ::testing::AssertionFailure() << "got a response, status " << std::get<HttpResponse>(result).status;
}

const HttpResponse* responseOf(const HttpResult& result) {
  // An error fails the test here and yields null, which the caller checks with ASSERT_NE before
  // reading the response.
  if (const auto* error = std::get_if<HttpError>(&result)) {
    ADD_FAILURE() << "expected a response, got error " << static_cast<int>(error->kind) << ": "
                  << error->message;
    return nullptr;
  }
  return &std::get<HttpResponse>(result);
}

// A port nobody listens on: a server's, after it stopped.
std::string closedPortUrl() {
  // The server stops when gone is destroyed on return, leaving its port with no listener.
  LoopbackHttpServer gone;
  return gone.baseUrl();
}

class HttpClientTest : public ::testing::Test {
 protected:
  // A server that failed to start would make every result meaningless, so the test stops at once.
  void SetUp() override { ASSERT_TRUE(server.isRunning()); }

  LoopbackHttpServer server;
  CurlHttpClient client;
};

TEST_F(HttpClientTest, StatusesAreResponsesNotErrors) {
  // 300 KiB holding every byte value, NULs included (byte i is i*7 mod 256), so the body must be
  // handled as binary, not as text.
  std::string large(300 * 1024, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 256);
  struct Case {
    ScriptedResponse scripted;
    int status;
    std::string body;
  };
  ScriptedResponse closing = ScriptedResponse::ok("bye");
  // The server closes the connection after this answer, and the body must still arrive whole.
  closing.closeConnection = true;
  const std::vector<Case> cases = {
      {ScriptedResponse::ok("hello"), 200, "hello"},
      {closing, 200, "bye"},
      {ScriptedResponse::withStatus(204), 204, ""},
      {ScriptedResponse::withStatus(404, "missing"), 404, "missing"},
      {ScriptedResponse::withStatus(500, "boom"), 500, "boom"},
      {ScriptedResponse::withStatus(429).header("Retry-After", "120"), 429, ""},
      {ScriptedResponse::withStatus(302, "no location"), 302, "no location"},
      {ScriptedResponse::ok(large), 200, large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    server.enqueue(c.scripted);
    HttpResult result = sendAndWait(client, get(server.url("/status?x=1")));
    const HttpResponse* response = responseOf(result);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body, c.body);
    EXPECT_EQ(response->url, server.url("/status?x=1"));
    if (c.status == 429) {
      // Lookup ignores case; headers keep the order the server sent them in.
      ASSERT_NE(response->header("retry-after"), nullptr);
      EXPECT_EQ(*response->header("RETRY-AFTER"), "120");
      ASSERT_GE(response->headers.size(), 2u);
      EXPECT_EQ(response->headers[0], (std::pair<std::string, std::string>("Retry-After", "120")));
      // The server adds Content-Length after the scripted headers, so the 429 answer has
      // Retry-After first.
      EXPECT_EQ(response->headers[1].first, "Content-Length");
    }
  }
}

TEST_F(HttpClientTest, RequestArrivesExactlyAsGiven) {
  // Eight bytes with a NUL, UTF-8, 0xFF and CRLF, so the body must go out unchanged and
  // Content-Length must read 8.
  const std::string body("a\0b\xC3\xA9\xFF\r\n", 8);
  HttpRequest request;
  request.method = "POST";
  request.url = server.url("/submit/%C3%A9?a=1&b=two%20words");
  // The true flag on X-Api-Key marks it as secret, which only matters on cross-origin redirects;
  // the duplicate X-First must go out twice, in order, and the empty X-Empty must still be sent.
  request.headers = {{"X-First", "1"},
                     {"Content-Type", "application/octet-stream"},
                     {"X-Api-Key", "k-123", true},
                     {"X-Empty", ""},
                     {"X-First", "again"}};
  request.body = body;
  HttpResult result = sendAndWait(client, request);
  ASSERT_NE(responseOf(result), nullptr);

  // Without a Content-Type, none is made up.
  HttpRequest unlabelled;
  unlabelled.method = "POST";
  unlabelled.url = server.url("/plain");
  // A bare POST body with no Content-Type, where libcurl would otherwise add
  // application/x-www-form-urlencoded.
  unlabelled.body = "x=1";
  ASSERT_NE(responseOf(sendAndWait(client, unlabelled)), nullptr);

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  const RecordedRequest& r = seen[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/submit/%C3%A9?a=1&b=two%20words");
  EXPECT_EQ(r.body, body);
  EXPECT_EQ(r.headerValues("X-First"), (std::vector<std::string>{"1", "again"}));
  ASSERT_NE(r.header("Content-Type"), nullptr);
  EXPECT_EQ(*r.header("Content-Type"), "application/octet-stream");
  ASSERT_NE(r.header("X-Api-Key"), nullptr);
  EXPECT_EQ(*r.header("X-Api-Key"), "k-123");
  ASSERT_NE(r.header("X-Empty"), nullptr);
  EXPECT_EQ(*r.header("X-Empty"), "");
  ASSERT_NE(r.header("Content-Length"), nullptr);
  EXPECT_EQ(*r.header("Content-Length"), "8");
  // No Expect header, so the body does not wait for a 100 Continue.
  EXPECT_EQ(r.header("Expect"), nullptr);

  EXPECT_EQ(seen[1].body, "x=1");
  EXPECT_EQ(seen[1].header("Content-Type"), nullptr);
  EXPECT_EQ(seen[1].header("Expect"), nullptr);
}

TEST_F(HttpClientTest, MethodsGoOutAsGiven) {
  struct Case {
    std::string method;
    std::string body;
    std::string contentLength;  // empty: no Content-Length header expected
  };
  // An empty PUT or POST still sends Content-Length 0, while GET, HEAD, DELETE, OPTIONS and PURGE
  // without a body send none; a DELETE with a body gets its length.
  const std::vector<Case> cases = {
      {"GET", "", ""},   {"HEAD", "", ""},    {"DELETE", "", ""},     {"OPTIONS", "", ""}, {"PUT", "", "0"},
      {"POST", "", "0"}, {"PATCH", "p", "1"}, {"DELETE", "why", "3"}, {"PURGE", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " body=" + c.body);
    server.enqueue(ScriptedResponse::ok("payload"));
    HttpRequest request = get(server.url("/m"));
    request.method = c.method;
    request.body = c.body;
    HttpResult result = sendAndWait(client, request);
    const HttpResponse* response = responseOf(result);
    ASSERT_NE(response, nullptr);
    // A HEAD answer carries no body even though the server scripted one.
    EXPECT_EQ(response->body, c.method == "HEAD" ? "" : "payload");
    RecordedRequest seen = server.requests().back();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body);
    const std::string* length = seen.header("Content-Length");
    EXPECT_EQ(length ? *length : "", c.contentLength);
  }
}

TEST_F(HttpClientTest, LargeUploadsGoOutInOneRoundTrip) {
  // Large bodies are where a client would otherwise wait for "100 Continue".
  std::string big(2 * 1024 * 1024, '\0');
  // 2 MiB in a pattern (byte i is i*31 mod 251), so any dropped, repeated or reordered chunk shows
  // up as a difference.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  for (const auto& headers :
       {std::vector<HttpHeader>{}, std::vector<HttpHeader>{{"Transfer-Encoding", "chunked"}}}) {
    SCOPED_TRACE(headers.empty() ? "content-length" : "chunked");
    HttpRequest request = get(server.url("/upload"), headers);
    request.method = "POST";
    request.body = big;
    ASSERT_NE(responseOf(sendAndWait(client, request)), nullptr);
    RecordedRequest seen = server.requests().back();
    // Compared with EXPECT_TRUE, so a failure prints only the size and not two 2 MiB strings.
    EXPECT_TRUE(seen.body == big) << "body of " << seen.body.size() << " bytes differs";
    EXPECT_EQ(seen.header("Expect"), nullptr);
    // Transfer-Encoding appears only when the caller asked for it.
    EXPECT_EQ(seen.header("Transfer-Encoding") != nullptr, !headers.empty());
  }
}

TEST_F(HttpClientTest, ResponseBodiesEndAtTheRequestsMaximum) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    std::string name;
    std::size_t bodyBytes;
    bool declaresLength;  // false: the body ends when the connection closes
    std::optional<std::size_t> maximum;  // none: the default, 1 MiB
    bool fits;
  };
  // With the default maximum of 1 MiB, 1 MiB fits and 1 MiB + 1 fails whether or not the length is
  // declared; a maximum of 0 refuses even a 1-byte body.
  const Case cases[] = {
      {"exactly the default", kMiB, true, std::nullopt, true},
      {"one byte past, declared", kMiB + 1, true, std::nullopt, false},
      {"one byte past, undeclared", kMiB + 1, false, std::nullopt, false},
      {"far past, undeclared", 8 * kMiB, false, std::nullopt, false},
      {"a larger maximum of its own", 3 * kMiB, false, 4 * kMiB, true},
      {"a smaller maximum of its own", 11, true, 10, false},
      {"no body at all", 1, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedResponse answer = ScriptedResponse::ok(std::string(c.bodyBytes, 'b'));
    answer.addContentLength = c.declaresLength;
    // Closing the connection is what ends a body that declares no length.
    answer.closeConnection = true;
    server.enqueue(answer);
    HttpRequest request = get(server.url("/big"));
    if (c.maximum) request.maxResponseBytes = *c.maximum;
    const HttpResult result = sendAndWait(client, request);
    if (c.fits) {
      const HttpResponse* response = responseOf(result);
      ASSERT_NE(response, nullptr);
      EXPECT_EQ(response->body.size(), c.bodyBytes);
    } else {
      ASSERT_TRUE(isError(result, HttpError::Kind::ResponseTooLarge));
      // The message names the limit in effect, e.g. "Response body larger than 1048576 bytes" for
      // the default.
      const auto limit = std::to_string(c.maximum.value_or(kMiB));
      EXPECT_EQ(std::get<HttpError>(result).message, "Response body larger than " + limit + " bytes");
    }
  }
  // A HEAD answer's length describes a body that never comes.
  ScriptedResponse head = ScriptedResponse::ok();
  // 100 MiB is far past the default limit, yet the HEAD answer is accepted, because its declared
  // length never comes as body bytes.
  head.header("Content-Length", std::to_string(100 * kMiB));
  server.enqueue(head);
  HttpRequest request = get(server.url("/big"));
  request.method = "HEAD";
  const HttpResult result = sendAndWait(client, request);
  const HttpResponse* response = responseOf(result);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->status, 200);
}

TEST_F(HttpClientTest, TimeoutCompletesOnceWithTimeout) {
  // Far past the limit, whatever a busy machine does to the limit's own timing.
  server.enqueue(ScriptedResponse::ok("late").after(600s));
  HttpRequest request = get(server.url("/slow"));
  // 300 ms against an answer delayed 600 s.
  request.timeout = 300ms;
  Probe probe;
  client.send(request, probe.callback());
  // A Timeout, not the answer: the limit, not the late response, ended the request.
  EXPECT_TRUE(isError(probe.wait(), HttpError::Kind::Timeout));
  // A late second completion, for example from the delayed answer, would show up in the count.
  std::this_thread::sleep_for(50ms);  // a second completion would come now: none does
  EXPECT_EQ(probe.calls(), 1u);
}

TEST_F(HttpClientTest, TimeoutCoversTheWholeRedirectChain) {
  // Each hop alone fits the limit; together they do not.
  // (The server's delays are lower bounds: the chain takes 400 ms or more on any clock.)
  server.enqueue(ScriptedResponse::redirect(302, "/second").after(200ms));
  server.enqueue(ScriptedResponse::ok().after(200ms));
  HttpRequest request = get(server.url("/first"));
  // Each hop takes 200 ms, under the 350 ms limit, but the two together take 400 ms or more, so
  // the limit must cover the whole chain.
  request.timeout = 350ms;
  EXPECT_TRUE(isError(sendAndWait(client, request), HttpError::Kind::Timeout));
}

TEST_F(HttpClientTest, BrokenConnectionsAreTransportErrors) {
  struct Case {
    std::string name;
    std::optional<ScriptedResponse> scripted;  // none: nobody listens
  };
  ScriptedResponse garbage;
  garbage.raw = "this is not HTTP\r\n\r\n";
  ScriptedResponse truncated;
  // Declares 100 bytes but sends only 9 and then stops.
  truncated.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part";
  const std::vector<Case> cases = {
      {"dropped", ScriptedResponse::drop()},
      {"garbage", garbage},
      {"truncated", truncated},
      {"refused", std::nullopt},
  };
  const std::string refusedUrl = closedPortUrl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.scripted) server.enqueue(*c.scripted);
    // The refused case goes to the closed port, so nothing is enqueued for it.
    HttpResult result = sendAndWait(client, get(c.scripted ? server.url("/x") : refusedUrl + "/x"));
    EXPECT_TRUE(isError(result, HttpError::Kind::Transport));
  }
}

TEST_F(HttpClientTest, BadRequestsAreRefusedBeforeSending) {
  struct Case {
    std::string url;
    HttpError::Kind kind;
    std::string method = "GET";
    std::vector<HttpHeader> headers = {};
  };
  const std::string local = server.url("/never");
  const std::vector<Case> cases = {
      {"http://example.invalid/", HttpError::Kind::InsecureUrl},
      {"http://127.0.0.1.example.invalid/", HttpError::Kind::InsecureUrl},
      {"http://localhost.example.invalid/", HttpError::Kind::InsecureUrl},
      {"http://10.0.0.1/", HttpError::Kind::InsecureUrl},
      {"http://[::2]/", HttpError::Kind::InsecureUrl},
      {"", HttpError::Kind::InvalidUrl},
      {"not a url", HttpError::Kind::InvalidUrl},
      {"http://", HttpError::Kind::InvalidUrl},
      {"https://exa mple.com/", HttpError::Kind::InvalidUrl},
      {"ftp://127.0.0.1/", HttpError::Kind::InvalidUrl},
      {"file:///etc/hosts", HttpError::Kind::InvalidUrl},
      {local, HttpError::Kind::InvalidRequest, "GE T"},
      {local, HttpError::Kind::InvalidRequest, ""},
      {local, HttpError::Kind::InvalidRequest, "GET", {{"X-Bad", "a\r\nInjected: 1"}}},
      {local, HttpError::Kind::InvalidRequest, "GET", {{"Bad Name", "v"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.method);
    HttpRequest request = get(c.url, c.headers);
    request.method = c.method;
    HttpResult result = sendAndWait(client, request);
    EXPECT_TRUE(isError(result, c.kind));
  }
  // Every refusal happens before anything reaches the server.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, LoopbackHostsMayUsePlainHttp) {
  const std::string port = std::to_string(server.port());
  const std::string closed = closedPortUrl();
  // Keeps ":<port>" with its colon, so it can be appended directly after a host.
  const std::string closedPort = closed.substr(closed.rfind(':'));
  for (const std::string& url : {"http://localhost:" + port + "/", "http://LOCALHOST:" + port + "/",
                                 "http://0x7f000001:" + port + "/", "http://127.0.0.1:" + port + "/",
                                 "http://127.0.0.2" + closedPort + "/", "http://[::1]" + closedPort + "/"}) {
    SCOPED_TRACE(url);
    HttpResult result = sendAndWait(client, get(url));
    if (auto* error = std::get_if<HttpError>(&result)) {
      EXPECT_EQ(error->kind, HttpError::Kind::Transport) << error->message;
    }
  }
  // Four: exactly the URLs that used the running server's port arrived.
  EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(HttpClientTest, SecretHeadersStayWithTheirOrigin) {
  LoopbackHttpServer other;
  ASSERT_TRUE(other.isRunning());
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string location;
    LoopbackHttpServer* lands;
    bool keepsSecrets;
  };
  const std::vector<Case> cases = {
      {"/next?q=1", &server, true},
      {"next", &server, true},
      {"http://127.0.0.1:" + port + "/next", &server, true},
      {"http://localhost:" + port + "/next", &server, false},  // another host, same port
      {other.url("/next"), &other, false},                     // another port
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    server.enqueue(ScriptedResponse::redirect(302, c.location));
    const std::size_t before = c.lands->requestCount();
    HttpResult result = sendAndWait(
        client, get(server.url("/start/here"),
                    {{"X-Api-Key", "secret-1", true}, {"Authorization", "Bearer t"}, {"X-Plain", "p"}}));
    const HttpResponse* response = responseOf(result);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->status, 200);
    // A redirect within server records both the start and the redirected request; a redirect to
    // other records only one request there.
    ASSERT_EQ(c.lands->requestCount(), before + (c.lands == &server ? 2 : 1));
    RecordedRequest landed = c.lands->requests().back();
    EXPECT_EQ(landed.path(), c.location == "next" ? "/start/next" : "/next");
    EXPECT_EQ(response->url.substr(response->url.rfind('/')),
              c.location == "/next?q=1" ? "/next?q=1" : "/next");
    ASSERT_NE(landed.header("X-Plain"), nullptr);
    EXPECT_EQ(landed.header("X-Api-Key") != nullptr, c.keepsSecrets);
    // Authorization is dropped even though it was not flagged secret, while X-Plain always
    // follows.
    EXPECT_EQ(landed.header("Authorization") != nullptr, c.keepsSecrets);
  }
}

TEST_F(HttpClientTest, RedirectsRewriteTheMethodLikeBrowsers) {
  struct Case {
    int status;
    std::string method;
    std::string expectedMethod;
    bool keepsBody;
  };
  // 301, 302 and 303 turn POST into a GET without a body, and 303 does the same to PUT; 307 and
  // 308 keep method and body, and so does 302 for PUT.
  const std::vector<Case> cases = {
      {301, "POST", "GET", false}, {302, "POST", "GET", false}, {303, "POST", "GET", false},
      {303, "PUT", "GET", false},  {307, "POST", "POST", true}, {308, "PUT", "PUT", true},
      {302, "PUT", "PUT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
    server.enqueue(ScriptedResponse::redirect(c.status, "/after"));
    HttpRequest request = get(server.url("/before"), {{"Content-Type", "text/plain"}, {"X-Keep", "k"}});
    request.method = c.method;
    request.body = "payload";
    ASSERT_NE(responseOf(sendAndWait(client, request)), nullptr);
    RecordedRequest second = server.requests().back();
    EXPECT_EQ(second.path(), "/after");
    EXPECT_EQ(second.method, c.expectedMethod);
    EXPECT_EQ(second.body, c.keepsBody ? "payload" : "");
    // The body's own headers go together with the body, while unrelated headers such as X-Keep
    // stay.
    EXPECT_EQ(second.header("Content-Type") != nullptr, c.keepsBody);
    EXPECT_EQ(second.header("Content-Length") != nullptr, c.keepsBody);
    EXPECT_NE(second.header("X-Keep"), nullptr);
  }
}

TEST_F(HttpClientTest, TenRedirectsAreFollowedAndTheEleventhIsNot) {
  for (int allowed : {10, 11}) {
    SCOPED_TRACE(allowed);
    const std::size_t before = server.requestCount();
    // The counter is shared so that every copy of the handler, on whichever thread it runs, sees
    // the same count.
    server.setHandler([allowed, hops = std::make_shared<std::atomic<int>>(0)](const RecordedRequest&) {
      return ++*hops <= allowed ? ScriptedResponse::redirect(302, "/again") : ScriptedResponse::ok("done");
    });
    HttpResult result = sendAndWait(client, get(server.url("/again")));
    // With 10, the server redirects 10 times and the 11th request gets "done"; with 11, the 11th
    // answer is a redirect that is not followed, so 11 requests arrive in both cases.
    if (allowed == 10) {
      const HttpResponse* response = responseOf(result);
      ASSERT_NE(response, nullptr);
      EXPECT_EQ(response->body, "done");
    } else {
      EXPECT_TRUE(isError(result, HttpError::Kind::TooManyRedirects));
    }
    EXPECT_EQ(server.requestCount() - before, 11u);
  }
}

TEST_F(HttpClientTest, RedirectsToForbiddenUrlsAreRefused) {
  struct Case {
    std::string location;
    HttpError::Kind kind;
  };
  // A Location header gets the same checks as a URL given directly.
  for (const Case& c : std::vector<Case>{{"http://example.invalid/", HttpError::Kind::InsecureUrl},
                                         {"ftp://127.0.0.1/", HttpError::Kind::InvalidUrl},
                                         {"http://exa mple/", HttpError::Kind::InvalidUrl}}) {
    SCOPED_TRACE(c.location);
    server.enqueue(ScriptedResponse::redirect(302, c.location));
    EXPECT_TRUE(isError(sendAndWait(client, get(server.url("/go"))), c.kind));
  }
}

TEST_F(HttpClientTest, CompletionRunsOffTheCallingThreadAndMaySendAgain) {
  Probe second;
  std::atomic<std::thread::id> firstThread;
  std::promise<void> sentAgain;
  client.send(get(server.url("/one")), [&](HttpResult) {
    firstThread = std::this_thread::get_id();
    // Sending again from inside a completion must not deadlock the client's thread.
    client.send(get(server.url("/two")), second.callback());
    sentAgain.set_value();
  });
  // The promise is set only after the second send returns, so a hang inside send shows up here.
  ASSERT_EQ(sentAgain.get_future().wait_for(60s), std::future_status::ready);
  ASSERT_NE(responseOf(second.wait()), nullptr);
  EXPECT_NE(firstThread.load(), std::this_thread::get_id());
  EXPECT_NE(second.thread(), std::this_thread::get_id());
}

std::size_t threadsOfThisProcess() {
  std::size_t count = 0;
  // Each entry in /proc/self/task is one thread of this process.
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// curl, its TLS library and the worker thread start with the first request, so a client that
// never sends (no reports or analytics configured) costs nothing.
TEST(HttpClientShutdownTest, TheWorkerStartsWithTheFirstRequest) {
  const std::size_t before = threadsOfThisProcess();
  {
    CurlHttpClient idle;
    // Making and destroying a client that never sends starts no thread.
    EXPECT_EQ(threadsOfThisProcess(), before);
  }
  LoopbackHttpServer server;
  CurlHttpClient client;
  // The second request proves a worker that went idle still serves new requests.
  for (int i = 0; i < 2; ++i) {  // the second after the worker went idle
    Probe probe;
    client.send(get(server.url("/")), probe.callback());
    ASSERT_NE(responseOf(probe.wait()), nullptr);
  }
}

TEST(HttpClientShutdownTest, DestroyingTheClientCancelsWhatIsInFlight) {
  LoopbackHttpServer server;
  // No answer ever comes, so only the client's destruction can end these requests.
  server.setHandler([](const RecordedRequest&) { return ScriptedResponse::hang(); });
  Probe started;
  Probe queued;
  {
    CurlHttpClient client;
    client.send(get(server.url("/hang")), started.callback());
    // The first request is in flight before the second is queued, so cancellation is tested for
    // both states.
    ASSERT_TRUE(server.waitForRequests(1));
    client.send(get(server.url("/hang")), queued.callback());
  }
  for (Probe* probe : {&started, &queued}) {
    // Checked before waiting, so both completions must have run by the time the destructor
    // returned.
    EXPECT_EQ(probe->calls(), 1u);
    HttpResult result = probe->wait();
    ASSERT_TRUE(isError(result, HttpError::Kind::Transport));
    EXPECT_EQ(std::get<HttpError>(result).message, "cancelled");
  }
}

}  // namespace
}  // namespace orvane

/*
 * Tests the debug-report upload. It covers form encoding of the fields, the POST request with its
 * token header and 30-second timeout, and the mapping of HTTP replies and transport errors to a
 * sent result or a failure description. Whole uploads run against loopback HTTP servers that play
 * back scripted responses. decodeForm undoes the encoding as a server would, so a test can compare
 * the fields the server sees. upload() starts a report and runs the main loop until its callback
 * fires, checking that the result arrives after the call returns, exactly once, on the main
 * thread. Other tests cover refusal without configuration or over plain http, dropping the token
 * on a redirect, and keeping the token and endpoint out of the log.
 */
#include "Orvane/Engine/DebugReport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SimLogFixture.h"
#include "support/LoopbackHttpServer.h"

namespace orvane {
namespace {

using orvane::testing::LoopbackHttpServer;
using orvane::testing::RecordedRequest;
using orvane::testing::ScriptedResponse;

// Sent as the report token; the tests look for it in request headers and check that it never
// reaches the log.
constexpr const char* kToken = "tok-0123456789abcd";

// What a form decoder on the server makes of the body: the fields in order.
std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body) {
  // A '+' decodes to a space and "%XX" to the byte with that hex value, as a form decoder does.
  // That is why the encoder must send a literal '+' as %2B.
  const auto unescape = [](std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') {
        out += ' ';
      } else if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t start = 0;
  // The `<=` lets the last field run to the end of the body. An empty body gives one ("", "")
  // field, and "a=b&" gives a trailing ("", "") after ("a", "b").
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string_view pair(body.data() + start, end - start);
    // A pair without '=' becomes a name with an empty value.
    const std::size_t eq = pair.find('=');
    fields.emplace_back(unescape(pair.substr(0, eq)),
                        eq == std::string_view::npos ? "" : unescape(pair.substr(eq + 1)));
    // When end is body.size(), start moves past it and the loop stops.
    start = end + 1;
  }
  return fields;
}

class DebugReport : public testing::SimLogTest {
 protected:
  LoopbackHttpServer server;

  // The endpoint points at the loopback server, so uploads with these settings reach it.
  ReportSettings settings() const { return {server.url("/apps/orvane/debug/report.php"), kToken}; }

  // Uploads and runs the main loop until the result arrives there.
  ReportResult upload(const ReportSettings& s) {
    std::optional<ReportResult> result;
    int calls = 0;
    std::thread::id thread;
    // The callback captures locals by reference; the loop below keeps running until it has fired.
    uploadDebugReport(s, mac->bundle(), mac->http(), mac->loop(), [&](ReportResult r) {
      ++calls;
      thread = std::this_thread::get_id();
      result = std::move(r);
    });
    EXPECT_EQ(calls, 0);  // never before the call returns
    // Fails the test if the loop stops before the callback has run.
    EXPECT_TRUE(mac->loop().runUntil([&] { return calls > 0; }));
    // Running whatever is still queued would surface a second delivery, which the next line
    // counts.
    mac->runReady();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(thread, std::this_thread::get_id());  // delivered on the main loop
    // If no result ever arrived, a default ReportFailure is returned; the expectations above have
    // already failed in that case.
    return result.value_or(ReportFailure{});
  }

  static std::string failureText(const ReportResult& r) {
    const auto* failure = std::get_if<ReportFailure>(&r);
    return failure ? failure->description() : "(success)";
  }
};

TEST(ReportForm, EncodesEveryByteButTheUnreservedOnes) {
  // Only letters, digits and "-._~" stay as they are. A space becomes %20 rather than '+', and
  // each byte of a multi-byte value is escaped on its own, so \xC3\xA9 becomes %C3%A9.
  EXPECT_EQ(formUrlEncode({{"a b", "&=+~-._"}, {"x", "\xC3\xA9\n"}, {"empty", ""}}),
            "a%20b=%26%3D%2B~-._&x=%C3%A9%0A&empty=");
  EXPECT_EQ(formUrlEncode({{"AZaz09", "/?#%"}}), "AZaz09=%2F%3F%23%25");
}

TEST(ReportForm, RequestCarriesTheTokenAsASecretAndTimesOutAfterThirtySeconds) {
  // Built from fixed arguments, without touching the network.
  const platform::HttpRequest request = makeReportRequest(
      {"https://reports.example/apps/orvane/debug/report.php", kToken}, "2.1", "210", "log");
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://reports.example/apps/orvane/debug/report.php");
  EXPECT_EQ(request.timeout, std::chrono::seconds(30));
  // Exactly two headers: the token first, then the content type.
  ASSERT_EQ(request.headers.size(), 2u);
  EXPECT_EQ(request.headers[0].name, "X-Orvane-Report-Token");
  EXPECT_EQ(request.headers[0].value, kToken);
  EXPECT_TRUE(request.headers[0].secret);
  EXPECT_EQ(request.headers[1].name, "Content-Type");
  EXPECT_EQ(request.headers[1].value, "application/x-www-form-urlencoded; charset=utf-8");
  // The fields go in the order version, build, log, each one form-encoded.
  EXPECT_EQ(request.body, "version=2.1&build=210&log=log");
}

TEST(ReportReply, MapsStatusBodyAndTransportErrors) {
  struct Case {
    platform::HttpResult result;
    std::optional<std::string> reply;  // success with this text
    std::string failure;               // otherwise the description
  };
  const auto response = [](int status, std::string body) {
    platform::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return platform::HttpResult(std::move(r));
  };
  // Any 2xx status, including 204 with no body and 299, is a success whose text is trimmed; a body
  // that is not UTF-8 gives an empty reply rather than a failure. Any other status, 302 and 0
  // included, is rejected. The trimmed body is quoted after a colon, a blank body gives a full
  // stop instead, and a 300-character body is cut to 200 characters plus an ellipsis. Timeouts and
  // transport errors get fixed texts that leave out the transport's own message.
  const Case cases[] = {
      {response(204, ""), "", ""},
      {response(200, " \n\tthanks \xE2\x80\xA8\r\n"), "thanks", ""},  // Unicode line separator trimmed too
      {response(299, "ok"), "ok", ""},
      {response(200, "\xFF\xFE"), "", ""},  // not UTF-8: the empty text
      {response(500, " word\n"), std::nullopt, "The server returned HTTP 500: word"},
      {response(403, ""), std::nullopt, "The server returned HTTP 403."},
      {response(404, " \n "), std::nullopt, "The server returned HTTP 404."},
      {response(302, "moved"), std::nullopt, "The server returned HTTP 302: moved"},
      {response(502, std::string(300, 'z')), std::nullopt,  // a long answer is only quoted
       "The server returned HTTP 502: " + std::string(200, 'z') + "\u2026"},
      {response(0, "SSH-2.0-OpenSSH"), std::nullopt,
       "The server returned HTTP 0: SSH-2.0-OpenSSH"},  // not HTTP
      {platform::HttpError{platform::HttpError::Kind::Timeout, "Timed out after 30000 ms"}, std::nullopt,
       "The request timed out."},
      {platform::HttpError{platform::HttpError::Kind::Transport,
                           "Failed to connect to reports.example port 443"},
       std::nullopt, "Could not connect to the report server."},
  };
  for (const auto& c : cases) {
    const ReportResult r = handleReportResponse(c.result);
    if (c.reply) {
      ASSERT_TRUE(std::holds_alternative<ReportSent>(r)) << std::get<ReportFailure>(r).description();
      EXPECT_EQ(std::get<ReportSent>(r).reply, *c.reply);
    } else {
      ASSERT_TRUE(std::holds_alternative<ReportFailure>(r)) << c.failure;
      EXPECT_EQ(std::get<ReportFailure>(r).description(), c.failure);
    }
  }
  // A rejection keeps the reply as it came.
  const ReportResult rejected = handleReportResponse(response(500, " word\n"));
  const auto& failure = std::get<ReportFailure>(rejected);
  // Status failures have kind rejected, unlike the transport and configuration failures.
  EXPECT_EQ(failure.kind, ReportFailure::Kind::rejected);
  ASSERT_TRUE(failure.rejection);
  EXPECT_EQ(failure.rejection->status, 500);
  EXPECT_EQ(failure.rejection->body, " word\n");
}

TEST_F(DebugReport, PostsVersionBuildAndTheWholeLogAsAForm) {
  ASSERT_TRUE(server.isRunning());
  // Everything a form could confuse: separators, plus signs, blanks, newlines, non-ASCII.
  technicalLog("a&b=c+d e", "100% sure?\nnext line");
  technicalLog("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 #x;");
  // A version containing a blank and '&' must survive encoding; the build keeps the bundle's "1".
  mac->bundle().setInfoString("CFBundleShortVersionString", "2.1 beta&1");
  server.enqueue(ScriptedResponse::withStatus(204));

  const ReportResult r = upload(settings());
  ASSERT_TRUE(std::holds_alternative<ReportSent>(r)) << failureText(r);
  // A 204 answer gives an empty reply.
  EXPECT_EQ(std::get<ReportSent>(r).reply, "");

  ASSERT_EQ(server.requestCount(), 1u);
  const RecordedRequest request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path(), "/apps/orvane/debug/report.php");
  ASSERT_NE(request.header("X-Orvane-Report-Token"), nullptr);
  EXPECT_EQ(*request.header("X-Orvane-Report-Token"), kToken);
  ASSERT_NE(request.header("Content-Type"), nullptr);
  EXPECT_EQ(*request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  // The decoded log field equals the whole log file, including both lines written above.
  EXPECT_EQ(decodeForm(request.body), (std::vector<std::pair<std::string, std::string>>{
                                          {"version", "2.1 beta&1"}, {"build", "1"}, {"log", logText()}}));
  // technicalLog joins its parts with a space, as the first entry shows.
  EXPECT_NE(logText().find("a&b=c+d e 100% sure?\n"), std::string::npos);
}

TEST_F(DebugReport, WithoutALogFileTheLogFieldIsEmpty) {
  server.enqueue(ScriptedResponse::ok("  received \n"));
  const ReportResult r = upload(settings());
  ASSERT_TRUE(std::holds_alternative<ReportSent>(r)) << failureText(r);
  EXPECT_EQ(std::get<ReportSent>(r).reply, "received");
  ASSERT_EQ(server.requestCount(), 1u);
  // Without a log file the body still ends in "log=" with an empty value; version and build are
  // the bundle's defaults.
  EXPECT_EQ(server.requests()[0].body, "version=1.0.0&build=1&log=");
}

TEST_F(DebugReport, ServerRepliesAndTransportFailures) {
  // A dropped first connection (a reused one may be reopened by the transport), a refused one,
  // then two refusals by the server.
  server.enqueue(ScriptedResponse::drop());
  // A dropped connection gives the connection failure text, not a status.
  EXPECT_EQ(failureText(upload(settings())), "Could not connect to the report server.");

  std::string closedEndpoint;
  {
    // The server is destroyed at the end of this block, so its port no longer listens.
    LoopbackHttpServer gone;
    closedEndpoint = gone.url("/apps/orvane/debug/report.php");
  }
  EXPECT_EQ(failureText(upload({closedEndpoint, kToken})), "Could not connect to the report server.");

  server.enqueue(ScriptedResponse::withStatus(500, " word\n"));
  EXPECT_EQ(failureText(upload(settings())), "The server returned HTTP 500: word");
  server.enqueue(ScriptedResponse::withStatus(403));
  EXPECT_EQ(failureText(upload(settings())), "The server returned HTTP 403.");
  // An answer past 1 MiB is not read into memory.
  server.enqueue(ScriptedResponse::ok(std::string((1 << 20) + 1, 'r')));
  EXPECT_EQ(failureText(upload(settings())), "The report server's answer was too large.");
  // The closed endpoint belonged to another server, so the four reports sent here made exactly
  // four requests.
  EXPECT_EQ(server.requestCount(), 4u);  // one request per report, no retry
}

TEST_F(DebugReport, NotConfiguredOrNotSecureFailsWithoutSending) {
  // A missing endpoint, a missing token, or both, all fail as notConfigured before any request is
  // made.
  const ReportSettings unusable[] = {
      {"", kToken},
      {settings().endpoint, ""},
      {"", ""},
  };
  for (const auto& s : unusable) {
    const ReportResult r = upload(s);
    ASSERT_TRUE(std::holds_alternative<ReportFailure>(r));
    EXPECT_EQ(std::get<ReportFailure>(r).kind, ReportFailure::Kind::notConfigured);
    EXPECT_EQ(std::get<ReportFailure>(r).description(),
              "Debug reports are not configured: the report address or token is missing.");
  }
  // Plain http to a host other than this machine is refused before anything goes out.
  EXPECT_EQ(failureText(upload({"http://reports.invalid/apps/orvane/debug/report.php", kToken})),
            "The report address is not a secure (HTTPS) address.");
  // None of these uploads reached the server, and upload() still checked that each failure arrived
  // once, later, on the main loop.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DebugReport, TokenIsNotCarriedToAnotherHostOnRedirect) {
  LoopbackHttpServer elsewhere;
  // A 307 sends the client on to a second server on another port.
  server.enqueue(ScriptedResponse::redirect(307, elsewhere.url("/collect")));
  elsewhere.enqueue(ScriptedResponse::ok("ok"));

  const ReportResult r = upload(settings());
  ASSERT_TRUE(std::holds_alternative<ReportSent>(r)) << failureText(r);
  ASSERT_EQ(server.requestCount(), 1u);
  ASSERT_EQ(elsewhere.requestCount(), 1u);
  // The first server sees the token, while the redirected request carries none.
  EXPECT_NE(server.requests()[0].header("X-Orvane-Report-Token"), nullptr);
  EXPECT_EQ(elsewhere.requests()[0].header("X-Orvane-Report-Token"), nullptr);
}

TEST_F(DebugReport, NeitherTokenNorEndpointReachTheLog) {
  technicalLog("before the report");
  std::vector<std::string> descriptions;
  server.enqueue(ScriptedResponse::drop());
  // A transport failure and a server rejection give the two descriptions logged below.
  descriptions.push_back(failureText(upload(settings())));
  server.enqueue(ScriptedResponse::withStatus(500, "bad"));
  descriptions.push_back(failureText(upload(settings())));
  EXPECT_EQ(descriptions[0], "Could not connect to the report server.");
  // What the alerts write after a failed report.
  for (const auto& d : descriptions) technicalLogError("debug report failed", d);

  const std::string log = logText();
  // The port is part of the endpoint, so its absence shows the address was not written to the log.
  const std::string port = std::to_string(server.port());
  EXPECT_EQ(log.find(kToken), std::string::npos);
  EXPECT_EQ(log.find(port), std::string::npos);
  EXPECT_EQ(log.find("report.php"), std::string::npos);
  // The server's reply text may appear in the log; only the token and the address are kept out.
  EXPECT_NE(log.find("ERROR debug report failed The server returned HTTP 500: bad"), std::string::npos);
}

}  // namespace
}  // namespace orvane

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Http.h"
#include "Platform/MainLoop.h"
#include "Platform/SystemInfo.h"

namespace orvane {

// Where debug reports go. Both are settings handed in by the composition root (build settings
// or the user's settings file); neither is ever written to the log.
struct ReportSettings {
  std::string endpoint;  // an https URL (plain http only to a loopback address)
  std::string token;     // sent in "X-Orvane-Report-Token"

  bool isConfigured() const { return !endpoint.empty() && !token.empty(); }
};

// A report that reached the server but was not accepted. status: the HTTP status, 0 when the
// reply was not HTTP; body: the reply text as it came.
struct ReportUploadError {
  int status = 0;
  std::string body;

  // "The server returned HTTP <status>: <body trimmed>", or "... HTTP <status>." for an empty
  // (or all-blank) body. A body of more than 200 characters is quoted up to there, then "…".
  std::string description() const;
};

// Why a report was not sent.
struct ReportFailure {
  enum class Kind {
    notConfigured,  // no endpoint or no token: nothing was sent
    transport,      // no connection, time-out, refused address...
    rejected,       // the server answered with a status outside 200...299
  };
  Kind kind = Kind::transport;
  std::optional<platform::HttpError> transportError;  // kind transport
  std::optional<ReportUploadError> rejection;         // kind rejected

  // A text for the user and the log. It never holds the endpoint or the token.
  std::string description() const;
};

// Success carries the server's reply, trimmed of white space at both ends.
struct ReportSent {
  std::string reply;
};

using ReportResult = std::variant<ReportSent, ReportFailure>;
using ReportCompletion = std::function<void(ReportResult)>;

// The request timeout.
inline constexpr platform::Ticks kReportTimeout = std::chrono::seconds(30);

// application/x-www-form-urlencoded: "name=value" pairs joined with "&"; every byte other
// than an ASCII letter, digit, "-", ".", "_" or "~" as "%XX".
std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// The POST of a report: endpoint, 30 s timeout, the token header (secret: not carried to
// another host on a redirect), the form content type, and the fields version, build, log.
platform::HttpRequest makeReportRequest(const ReportSettings& settings, std::string_view version,
                                        std::string_view build, std::string_view log);

// Maps what the HTTP client returned to the report's result.
ReportResult handleReportResponse(const platform::HttpResult& result);

// Reads the whole technical log and posts it with the bundle's version and build. Returns at
// once; the completion runs exactly once, later, on the main loop. Without settings it fails
// with notConfigured and sends nothing. One attempt, no retry.
void uploadDebugReport(const ReportSettings& settings, const platform::Bundle& bundle,
                       platform::HttpClient& http, platform::MainLoop& main, ReportCompletion completion);

}  // namespace orvane

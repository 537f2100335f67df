/*
 * Posts the technical log as a form-encoded POST to the configured endpoint and turns the outcome
 * into a ReportResult that a completion receives on the main loop. uploadDebugReport checks the
 * settings and builds the request with makeReportRequest, which encodes its fields through
 * formUrlEncode. It hands the request to the HTTP client, whose callback maps the result with
 * handleReportResponse before posting it. ReportFailure and ReportUploadError turn outcomes into
 * user-facing texts, with transport errors given fixed sentences.
 */
#include "Orvane/Engine/DebugReport.h"

#include <cstdint>
#include <memory>

#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Unicode.h"

namespace orvane {

namespace {

constexpr std::string_view kTokenHeader = "X-Orvane-Report-Token";
constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";
// How much of a rejecting server's answer a failure's description quotes.
constexpr std::size_t kQuotedReplyCharacters = 200;

// Maps each error kind to a fixed sentence; Transport, and any value not listed, falls through to
// the generic connection text.
std::string transportDescription(const platform::HttpError& error) {
  // Fixed texts: the client's own message may name the report host.
  switch (error.kind) {
    case platform::HttpError::Kind::Timeout:
      return "The request timed out.";
    case platform::HttpError::Kind::InvalidUrl:
      return "The report address is not a valid web address.";
    case platform::HttpError::Kind::InsecureUrl:
      return "The report address is not a secure (HTTPS) address.";
    case platform::HttpError::Kind::TooManyRedirects:
      return "The report server redirected too many times.";
    case platform::HttpError::Kind::InvalidRequest:
      return "The report request could not be sent.";
    case platform::HttpError::Kind::ResponseTooLarge:
      return "The report server's answer was too large.";
    case platform::HttpError::Kind::Transport:
      break;
  }
  return "Could not connect to the report server.";
}

}  // namespace

std::string ReportUploadError::description() const {
  // A body that is not valid UTF-8 counts as empty, so the text then stops after the status, e.g.
  // "The server returned HTTP 503."
  const std::string_view text =
      platform::trimmedWhitespace(platform::isValidUtf8(body) ? body : std::string_view());
  std::string out = "The server returned HTTP " + std::to_string(status);
  if (text.empty()) return out + ".";
  // The answer may be of any length: the message quotes its beginning.
  return out + ": " + platform::quotedPrefix(text, kQuotedReplyCharacters);
}

std::string ReportFailure::description() const {
  switch (kind) {
    case Kind::notConfigured:
      return "Debug reports are not configured: the report address or token is missing.";
    case Kind::rejected:
      // A rejected failure without its rejection is described as a default ReportUploadError:
      // status 0 and no body.
      return rejection ? rejection->description() : ReportUploadError{}.description();
    case Kind::transport:
      break;
  }
  // Reached for kind transport and for any unlisted kind; without a stored error the generic
  // connection text is used.
  return transportError ? transportDescription(*transportError) : "Could not connect to the report server.";
}

// Encodes each name and value separately, so an "&" or "=" inside them cannot split a pair; e.g.
// {{"a","1 2"}} becomes "a=1%202".
std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += '&';
    out += platform::percentEncoded(fields[i].first);
    out += '=';
    out += platform::percentEncoded(fields[i].second);
  }
  return out;
}

platform::HttpRequest makeReportRequest(const ReportSettings& settings, std::string_view version,
                                        std::string_view build, std::string_view log) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = settings.endpoint;
  request.timeout = kReportTimeout;
  // The token goes only into this header, flagged secret, never into the body or the URL.
  request.headers.push_back({std::string(kTokenHeader), settings.token, /*secret=*/true});
  request.headers.push_back({"Content-Type", std::string(kFormContentType), false});
  request.body = formUrlEncode(
      {{"version", std::string(version)}, {"build", std::string(build)}, {"log", std::string(log)}});
  return request;
}

ReportResult handleReportResponse(const platform::HttpResult& result) {
  if (const auto* error = std::get_if<platform::HttpError>(&result)) {
    return ReportFailure{ReportFailure::Kind::transport, *error, std::nullopt};
  }
  const auto& response = std::get<platform::HttpResponse>(result);
  // A body that is not valid UTF-8 becomes empty, both in the success reply and in the rejection.
  const std::string text = platform::isValidUtf8(response.body) ? response.body : std::string();
  // Any 2xx status counts as sent; every other status, including 0, is a rejection that carries
  // the status and the text.
  if (response.status >= 200 && response.status <= 299)
    return ReportSent{std::string(platform::trimmedWhitespace(text))};
  return ReportFailure{ReportFailure::Kind::rejected, std::nullopt, ReportUploadError{response.status, text}};
}

void uploadDebugReport(const ReportSettings& settings, const platform::Bundle& bundle,
                       platform::HttpClient& http, platform::MainLoop& main, ReportCompletion completion) {
  // The completion may only run once; the shared holder keeps it alive across the hop.
  auto done = std::make_shared<ReportCompletion>(std::move(completion));
  // Even this immediate failure is posted, so the completion never runs inside this call.
  if (!settings.isConfigured()) {
    main.post([done] {
      if (*done) (*done)(ReportFailure{ReportFailure::Kind::notConfigured, std::nullopt, std::nullopt});
    });
    return;
  }

  // Waits for any append in progress, so the report never holds half a line.
  const std::string log = readTechnicalLog();
  // Missing version or build keys are sent as empty fields.
  platform::HttpRequest request =
      makeReportRequest(settings, bundle.infoString("CFBundleShortVersionString").value_or(""),
                        bundle.infoString("CFBundleVersion").value_or(""), log);

  platform::MainLoop* loop = &main;
  // The callback captures the loop through a pointer, so the main loop must outlive the request
  // for the post to be valid.
  http.send(std::move(request), [loop, done](platform::HttpResult result) {
    // Off the main thread: map here, use on the main loop.
    loop->post([done, mapped = handleReportResponse(result)]() mutable {
      if (*done) (*done)(std::move(mapped));
    });
  });
}

}  // namespace orvane

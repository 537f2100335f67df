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

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void appendEncoded(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}

// Decodes one UTF-8 sequence of valid text starting at i; returns its code point and length.
std::pair<char32_t, std::size_t> decodeAt(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  const std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  char32_t cp = b0 & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
  for (std::size_t k = 1; k < length && i + k < s.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  return {cp, length};
}

// The start of the last code point ending at `end` (exclusive).
std::size_t lastCodePointStart(std::string_view s, std::size_t end) {
  std::size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

// White space and line breaks in the Unicode sense.
bool isWhitespaceOrNewline(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Trims white space and newlines at both ends of valid UTF-8.
std::string trimmed(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const auto [cp, length] = decodeAt(s, begin);
    if (!isWhitespaceOrNewline(cp)) break;
    begin += length;
  }
  std::size_t end = s.size();
  while (end > begin) {
    const std::size_t start = lastCodePointStart(s, end);
    if (!isWhitespaceOrNewline(decodeAt(s, start).first)) break;
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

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
  const std::string text = trimmed(platform::isValidUtf8(body) ? std::string_view(body) : std::string_view());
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
      return rejection ? rejection->description() : ReportUploadError{}.description();
    case Kind::transport:
      break;
  }
  return transportError ? transportDescription(*transportError) : "Could not connect to the report server.";
}

std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += '&';
    appendEncoded(out, fields[i].first);
    out += '=';
    appendEncoded(out, fields[i].second);
  }
  return out;
}

platform::HttpRequest makeReportRequest(const ReportSettings& settings, std::string_view version,
                                        std::string_view build, std::string_view log) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = settings.endpoint;
  request.timeout = kReportTimeout;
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
  const std::string text = platform::isValidUtf8(response.body) ? response.body : std::string();
  if (response.status >= 200 && response.status <= 299) return ReportSent{trimmed(text)};
  return ReportFailure{ReportFailure::Kind::rejected, std::nullopt, ReportUploadError{response.status, text}};
}

void uploadDebugReport(const ReportSettings& settings, const platform::Bundle& bundle,
                       platform::HttpClient& http, platform::MainLoop& main, ReportCompletion completion) {
  // The completion may only run once; the shared holder keeps it alive across the hop.
  auto done = std::make_shared<ReportCompletion>(std::move(completion));
  if (!settings.isConfigured()) {
    main.post([done] {
      if (*done) (*done)(ReportFailure{ReportFailure::Kind::notConfigured, std::nullopt, std::nullopt});
    });
    return;
  }

  // Waits for any append in progress, so the report never holds half a line.
  const std::string log = readTechnicalLog();
  platform::HttpRequest request =
      makeReportRequest(settings, bundle.infoString("CFBundleShortVersionString").value_or(""),
                        bundle.infoString("CFBundleVersion").value_or(""), log);

  platform::MainLoop* loop = &main;
  http.send(std::move(request), [loop, done](platform::HttpResult result) {
    // Off the main thread: map here, use on the main loop.
    loop->post([done, mapped = handleReportResponse(result)]() mutable {
      if (*done) (*done)(std::move(mapped));
    });
  });
}

}  // namespace orvane

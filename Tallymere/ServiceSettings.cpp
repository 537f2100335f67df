/*
 * Checks the two build settings and turns them into a ServiceSettings. make refuses an empty base
 * URL, then an empty or badly formed SDK identifier, and then hands the URL to BaseURL::parse,
 * whose first failed check becomes the one-sentence reason. parse splits the text into scheme,
 * authority and path, and checks host and port with the helpers above it. It allows plain http
 * only for loopback hosts and rebuilds the URL with a lower-cased scheme and host. fromBuild runs
 * make once on the build macros and keeps that result for the rest of the process.
 */
#include "Tallymere/ServiceSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#ifndef TALLYMERE_BASE_URL
// Empty unless the build defines it, so fromBuild then yields the "not configured" reason instead
// of a parsed URL.
#define TALLYMERE_BASE_URL ""
#endif
#ifndef TALLYMERE_SDK_IDENTIFIER
#define TALLYMERE_SDK_IDENTIFIER ""
#endif

namespace tallymere {

namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isAlnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool isLoopbackIPv4(std::string_view host) {
  int octets = 0;
  int first = -1;
  std::size_t i = 0;
  while (i <= host.size()) {
    const auto dot = std::min(host.find('.', i), host.size());
    const auto part = host.substr(i, dot - i);
    // At most three digits keeps the from_chars result within int, so only the 255 limit is left
    // to check.
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isDigit)) return false;
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    if (value > 255) return false;
    if (octets == 0) first = value;
    ++octets;
    i = dot + 1;
  }
  return octets == 4 && first == 127;
}

bool isLoopbackHost(std::string_view host) {
  return host == "localhost" || host == "localhost." || host == "[::1]" || isLoopbackIPv4(host);
}

bool isValidRegName(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  return std::all_of(host.begin(), host.end(), [](char c) { return isAlnum(c) || c == '.' || c == '-'; });
}

bool isValidIPv6Literal(std::string_view host) {
  // Only the brackets and the character set are checked, not how the groups are arranged; "[::]"
  // is the shortest text that passes.
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const auto inner = host.substr(1, host.size() - 2);
  return std::all_of(inner.begin(), inner.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
  });
}

bool isValidPathCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Refuses control bytes, the space, DEL and every non-ASCII byte, plus the quote, angle
  // brackets, backslash, caret, backquote, braces and bar.
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::string_view("\"<>\\^`{|}").find(c) == std::string_view::npos;
}

}  // namespace

Result<BaseURL, std::string> BaseURL::parse(std::string_view text) {
  const auto schemeEnd = text.find("://");
  if (text.empty() || schemeEnd == std::string_view::npos) {
    return std::string("The base URL is not an absolute URL: \"" + std::string(text) + "\"");
  }
  const auto scheme = lowered(text.substr(0, schemeEnd));
  // The scheme is compared lower-cased, so "HTTPS" passes; any scheme other than http or https
  // gets the https message.
  if (scheme != "https" && scheme != "http") {
    return std::string("The base URL must use https: \"" + std::string(text) + "\"");
  }
  const auto rest = text.substr(schemeEnd + 3);
  // The authority runs up to the first '/', '?' or '#'. Whatever follows counts as path, including
  // a leading '?' or '#', which the next check refuses.
  const auto authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  const auto authority = rest.substr(0, authorityEnd);
  const auto path = rest.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos) {
    return std::string("The base URL must not carry user information");
  }
  if (path.find_first_of("?#") != std::string_view::npos) {
    return std::string("The base URL must not carry a query or a fragment");
  }
  if (!std::all_of(path.begin(), path.end(), isValidPathCharacter)) {
    return std::string("The base URL's path holds characters a URL cannot carry");
  }

  // Host, then an optional port.
  std::string_view host = authority;
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::string("The base URL's host is not valid");
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::string("The base URL's host is not valid");
      port = after.substr(1);
    }
    if (!isValidIPv6Literal(host)) return std::string("The base URL's host is not valid");
  } else {
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    if (!isValidRegName(host)) return std::string("The base URL has no valid host");
  }
  // A size difference means a ':' followed the host, so "host:" with nothing after it is refused
  // as an empty port. The port must be 1...65535 in digits only; it is kept as written, so "08080"
  // passes and keeps its zero.
  if (authority.size() != host.size()) {
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value < 1 ||
        value > 65535 || !std::all_of(port.begin(), port.end(), isDigit)) {
      return std::string("The base URL's port is not valid");
    }
  }

  // Lower-casing before the loopback test lets "LOCALHOST" count as loopback.
  const auto lowerHost = lowered(host);
  // The project key travels in a header: never in the clear, except to this machine.
  if (scheme == "http" && !isLoopbackHost(lowerHost)) {
    return std::string("The base URL must use https (plain http is accepted for loopback hosts only): \"" +
                       std::string(text) + "\"");
  }

  std::string canonical = scheme + "://" + lowerHost;
  if (!port.empty()) canonical += ":" + std::string(port);
  canonical += path;
  return BaseURL(std::move(canonical));
}

std::string BaseURL::appendingPath(std::string_view components) const {
  std::string url = text_;
  while (!components.empty() && components.front() == '/') components.remove_prefix(1);
  if (url.back() != '/') url += '/';
  url += components;
  return url;
}

Result<ServiceSettings, std::string> ServiceSettings::make(std::string_view baseURL,
                                                           std::string sdkIdentifier) {
  if (baseURL.empty()) {
    return std::string("Tallymere is not configured: no ingestion base URL is set (TALLYMERE_BASE_URL)");
  }
  if (sdkIdentifier.empty()) {
    return std::string("Tallymere is not configured: no SDK identifier is set (TALLYMERE_SDK_IDENTIFIER)");
  }
  // Upper case is refused, not lowered.
  const bool identifierIsShortLowerCase =
      sdkIdentifier.size() <= 64 && std::all_of(sdkIdentifier.begin(), sdkIdentifier.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || isDigit(c) || c == '-' || c == '_' || c == '.';
      });
  if (!identifierIsShortLowerCase) {
    return std::string("The SDK identifier must be a short lower-case name (a-z, 0-9, '-', '_', '.')");
  }
  auto url = BaseURL::parse(baseURL);
  // The URL is checked last, so a bad identifier is reported before a bad URL.
  if (!url) return url.error();
  return ServiceSettings(std::move(url).value(), std::move(sdkIdentifier));
}

const Result<ServiceSettings, std::string>& ServiceSettings::fromBuild() {
  // A function-local static is built once, on the first call, even when several threads make that
  // first call at once; later calls return the same reference.
  static const Result<ServiceSettings, std::string> settings =
      make(TALLYMERE_BASE_URL, std::string(TALLYMERE_SDK_IDENTIFIER));
  return settings;
}

}  // namespace tallymere

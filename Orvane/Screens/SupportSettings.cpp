/*
 * Checks the user's support settings before they are used as addresses. documentUrl strips an
 * optional scheme and, only when one was given, a trailing slash. It allows plain http only for a
 * loopback host, requires the remainder to be a bare host with an optional port, and appends
 * kDocumentPath. mailLink wraps an address that has one inner '@' and no characters that could
 * extend a mailto link. Each returns nothing rather than a partial result.
 */
#include "Orvane/Screens/SupportSettings.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace orvane {
namespace {

// ASCII case-insensitive; the cast to unsigned char keeps tolower defined for bytes above 0x7F.
bool lowerEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A host name or IPv4 address, or an IPv6 address in brackets, with an optional port: no
// path, query, user part, spaces or control characters.
bool isBareHost(std::string_view host) {
  if (host.empty()) return false;
  std::string_view name = host;
  if (name.front() == '[') {
    const std::size_t close = name.find(']');
    // close == 1 is "[]", an empty address.
    if (close == std::string_view::npos || close == 1) return false;
    const std::string_view inside = name.substr(1, close - 1);
    if (!std::all_of(inside.begin(), inside.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        })) {
      return false;
    }
    name = name.substr(close + 1);
    if (name.empty()) return true;
    if (name.front() != ':') return false;
  } else {
    const std::size_t colon = name.find(':');
    const std::string_view label = name.substr(0, colon);
    if (label.empty() || !std::all_of(label.begin(), label.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
        })) {
      return false;
    }
    if (colon == std::string_view::npos) return true;
    // Keeps the colon, so the shared port check below starts after it: "example.com:8443" leaves
    // ":8443".
    name = name.substr(colon);
  }
  const std::string_view port = name.substr(1);
  // One to five digits; "host:" with an empty port fails.
  return !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

bool isLoopbackHost(std::string_view host) {
  // Without the port.
  if (host.starts_with('[')) return host.starts_with("[::1]");
  host = host.substr(0, host.find(':'));
  if (lowerEquals(host, "localhost")) return true;
  return host.starts_with("127.") && std::all_of(host.begin(), host.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
         });
}

}  // namespace

std::optional<std::string> SupportSettings::documentUrl() const {
  std::string_view value = host;
  std::string scheme = "https";
  if (const std::size_t separator = value.find("://"); separator != std::string_view::npos) {
    const std::string_view given = value.substr(0, separator);
    value = value.substr(separator + 3);
    if (!value.empty() && value.back() == '/') value.remove_suffix(1);
    if (lowerEquals(given, "http") && isLoopbackHost(value)) {
      scheme = "http";
    } else if (!lowerEquals(given, "https")) {
      return std::nullopt;
    }
  }
  if (!isBareHost(value)) return std::nullopt;
  return scheme + "://" + std::string(value) + kDocumentPath;
}

std::optional<std::string> SupportSettings::mailLink() const {
  const std::size_t at = address.find('@');
  // Exactly one '@' with text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c" fail.
  if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string::npos) {
    return std::nullopt;
  }
  const bool plain = std::all_of(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes at or below space and DEL are refused, as are the query, parameter, fragment, escape,
    // angle-bracket and quote characters; bytes above 0x7F pass.
    return u > 0x20 && u != 0x7F && c != '?' && c != '&' && c != '#' && c != '%' && c != '<' && c != '>' &&
           c != '"';
  });
  if (!plain) return std::nullopt;
  return "mailto:" + address;
}

}  // namespace orvane

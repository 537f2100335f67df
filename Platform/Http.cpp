/*
 * Provides case-insensitive header lookup on responses and percent-encoding of byte strings. Both
 * rest on ASCII-only helpers, so bytes above 127 are never case-folded and are always encoded.
 */
#include "Platform/Http.h"

#include <algorithm>

namespace orvane::platform {

namespace {

// Only A to Z fold; the locale is not consulted, so every other byte compares exactly.
char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

const std::string* HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // The first match in received order wins: with two "Set-Cookie" headers, only the first value
    // is returned.
    if (equalsIgnoringAsciiCase(key, name)) return &value;
  }
  return nullptr;
}

std::string percentEncoded(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    // Taken as unsigned so that bytes above 127 shift to 8 to 15, inside kHex; for example byte
    // 0xC3 gives 12 and 3, written "%C3", and "a b" becomes "a%20b".
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace orvane::platform

/*
 * Makes text and absolute paths safe to put in URLs. percentEncodedSegment escapes each byte
 * outside the unreserved set as %XX. fileUrl encodes each slash-separated piece with it, so the
 * path's own slashes stay literal.
 */
#include "Platform/PercentEncoding.h"

namespace orvane::platform {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string percentEncodedSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // The unsigned cast keeps bytes above 0x7F in range for kHex; a space (0x20) becomes "%20".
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

std::string fileUrl(std::string_view path) {
  std::string url = "file://";
  std::size_t i = 0;
  while (i <= path.size()) {
    const auto slash = path.find('/', i);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    url += percentEncodedSegment(path.substr(i, end - i));
    if (slash == std::string_view::npos) break;
    url += '/';
    i = slash + 1;
  }
  return url;
}

}  // namespace orvane::platform

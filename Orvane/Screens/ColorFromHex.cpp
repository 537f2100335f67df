/*
 * Turns a hexadecimal colour text into sRGB components. The text is repaired to valid UTF-8,
 * trimmed to its outermost letters, marks and digits, read as one hexadecimal number, and then
 * split into channels according to its length in characters.
 */
#include "Orvane/Screens/ColorFromHex.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "Platform/Unicode.h"

namespace orvane {
namespace {

// Letters, marks and digits of any script count as alphanumeric; everything else is trimmed
// from both ends.
bool isAlphanumeric(UChar32 c) {
  constexpr std::uint32_t kMask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
  return (U_GET_GC_MASK(c) & kMask) != 0;
}

// Keeps the span from the first to the last alphanumeric code point, with anything between them.
// When there is none, begin stays past end and the result is empty. Example: "#ff8000 " gives
// "ff8000".
std::string_view trimNonAlphanumeric(std::string_view text) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto n = static_cast<std::int32_t>(text.size());
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t at = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (isAlphanumeric(c)) {
      begin = std::min(begin, static_cast<std::size_t>(at));
      end = static_cast<std::size_t>(i);
    }
  }
  return begin < end ? text.substr(begin, end - begin) : text.substr(0, 0);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An unsigned hexadecimal number from the start of the text, with an optional 0x prefix;
// reading stops at the first other character, and a value too large saturates.
std::uint64_t scanHex(std::string_view text) {
  std::size_t i = 0;
  // The prefix counts only when a digit follows it, so "0x" alone reads as the digit 0.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hexDigit(text[2]) >= 0)
    i = 2;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) break;
    // Another shift would lose the top bits, so the value saturates instead.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
      return std::numeric_limits<std::uint64_t>::max();
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

platform::Rgba colorFromHex(std::string_view text) {
  const std::string valid = platform::repairUtf8(text);
  const std::string_view trimmed = trimNonAlphanumeric(valid);
  const std::uint64_t v = scanHex(trimmed);

  std::uint64_t a = 1, r = 1, g = 1, b = 0;
  // The length counts the whole trimmed text, including a 0x prefix. For example, "abc" gives r =
  // 10·17 = 170, g = 187 and b = 204, with full opacity.
  switch (platform::characterCount(trimmed)) {
    case 3:
      a = 255, r = (v >> 8) * 17, g = ((v >> 4) & 0xF) * 17, b = (v & 0xF) * 17;
      break;
    case 6:
      a = 255, r = v >> 16, g = (v >> 8) & 0xFF, b = v & 0xFF;
      break;
    case 8:
      a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      break;
    default:
      break;
  }
  const auto unit = [](std::uint64_t c) { return static_cast<double>(c) / 255.0; };
  return {unit(r), unit(g), unit(b), unit(a)};
}

}  // namespace orvane

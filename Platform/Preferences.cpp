#include "Platform/Preferences.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace orvane::platform {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view skipSpace(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  return s.substr(i);
}

// The integer at the start of a text (after blanks and an optional sign), saturating at the
// int64 range; 0 when the text does not start with digits. "3.9" reads as 3, "12abc" as 12.
std::int64_t leadingInteger(std::string_view text) {
  std::string_view s = skipSpace(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Accumulate the magnitude as unsigned so that INT64_MIN itself is reachable.
  constexpr std::uint64_t kMaxMagnitude = std::uint64_t{std::numeric_limits<std::int64_t>::max()} + 1;
  std::uint64_t magnitude = 0;
  for (char c : s) {
    if (!isDigit(c)) break;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (kMaxMagnitude - digit) / 10) {
      magnitude = kMaxMagnitude;
      continue;  // saturated; keep consuming digits
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    if (magnitude == kMaxMagnitude) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude >= kMaxMagnitude) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(magnitude);
}

// The decimal number at the start of a text: [+-]digits[.digits][e[+-]digits], after blanks.
// Texts such as "nan" or "inf" are not numbers here (0). Out-of-range values read as
// infinity or zero with their sign, as the C library does.
double leadingDouble(std::string_view text) {
  std::string_view s = skipSpace(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Scan the longest decimal prefix, noting where the first significant digit sits relative
  // to the point so that an out-of-range result can be told overflow from underflow.
  std::size_t i = 0;
  std::int64_t magnitude = 0;  // decimal position of the first non-zero digit
  bool sawDigit = false, sawNonZero = false;
  while (i < s.size() && isDigit(s[i])) {
    sawDigit = true;
    if (s[i] != '0') sawNonZero = true;
    if (sawNonZero) ++magnitude;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    std::size_t j = i + 1;
    while (j < s.size() && isDigit(s[j])) {
      sawDigit = true;
      if (!sawNonZero) {
        if (s[j] != '0')
          sawNonZero = true;
        else
          --magnitude;
      }
      ++j;
    }
    i = j;
  }
  if (!sawDigit) return 0.0;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      expNegative = s[j] == '-';
      ++j;
    }
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) {
        if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
        ++j;
      }
      if (expNegative) exponent = -exponent;
      i = j;
    }
  }
  const std::string_view number = s.substr(0, i);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    value = sawNonZero && magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc{}) {
    value = 0.0;
  }
  return negative ? -value : value;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::int64_t truncateToInt64(double d) {
  if (std::isnan(d)) return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (d >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (d <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);  // truncates toward zero
}

// Shortest text that reads back as the same double: 1.5 -> "1.5", 2.0 -> "2", 1e20 -> "1e+20".
std::string shortestText(double d) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  if (ec != std::errc{}) return {};
  return std::string(buffer, end);
}

}  // namespace

Preferences::WriteResult Preferences::update(std::string_view key, const Change& change) {
  auto next = change(object(key));
  if (next) {
    set(key, std::move(*next));
  } else {
    remove(key);
  }
  return WriteResult::stored;
}

Preferences::WriteResult Preferences::updateIfUnchangedSince(std::string_view stamp, std::string_view key,
                                                             const Change& change) {
  if (changeStamp() != stamp) return WriteResult::stored;
  return update(key, change);
}

bool Preferences::removeIfUnchanged(std::string_view key, const PrefValue& expected,
                                    const std::optional<std::string>& stamp) {
  // A pending change outlives this call and runs again: it owns what it uses. Once stored, its
  // last run is the one that was written.
  auto removed = std::make_shared<bool>(false);
  const Change change = [removed, expected](std::optional<PrefValue> current) -> std::optional<PrefValue> {
    *removed = current && *current == expected;
    return *removed ? std::nullopt : current;
  };
  const WriteResult result = stamp ? updateIfUnchangedSince(*stamp, key, change) : update(key, change);
  return result == WriteResult::stored && *removed;
}

bool Preferences::boolValue(std::string_view key) const {
  const auto v = object(key);
  if (!v) return false;
  if (auto* b = std::get_if<bool>(&*v)) return *b;
  if (auto* i = std::get_if<std::int64_t>(&*v)) return *i != 0;
  if (auto* d = std::get_if<double>(&*v)) return *d != 0.0;  // NaN counts as true
  if (auto* s = std::get_if<std::string>(&*v)) {
    if (equalsIgnoringAsciiCase(*s, "yes") || equalsIgnoringAsciiCase(*s, "true")) return true;
    return leadingInteger(*s) != 0;
  }
  return false;  // data
}

std::int64_t Preferences::integer(std::string_view key) const {
  const auto v = object(key);
  if (!v) return 0;
  if (auto* b = std::get_if<bool>(&*v)) return *b ? 1 : 0;
  if (auto* i = std::get_if<std::int64_t>(&*v)) return *i;
  if (auto* d = std::get_if<double>(&*v)) return truncateToInt64(*d);
  if (auto* s = std::get_if<std::string>(&*v)) return leadingInteger(*s);
  return 0;
}

double Preferences::doubleValue(std::string_view key) const {
  const auto v = object(key);
  if (!v) return 0.0;
  if (auto* b = std::get_if<bool>(&*v)) return *b ? 1.0 : 0.0;
  if (auto* i = std::get_if<std::int64_t>(&*v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&*v)) return *d;
  if (auto* s = std::get_if<std::string>(&*v)) return leadingDouble(*s);
  return 0.0;
}

std::optional<std::string> Preferences::string(std::string_view key) const {
  const auto v = object(key);
  if (!v) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&*v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&*v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&*v)) return shortestText(*d);
  if (auto* b = std::get_if<bool>(&*v)) return std::string(*b ? "1" : "0");
  return std::nullopt;
}

std::optional<Bytes> Preferences::data(std::string_view key) const {
  auto v = object(key);
  if (!v) return std::nullopt;
  if (auto* bytes = std::get_if<Bytes>(&*v)) return std::move(*bytes);
  return std::nullopt;
}

std::optional<bool> Preferences::exactBool(std::string_view key) const {
  const auto v = object(key);
  if (!v) return std::nullopt;
  if (auto* b = std::get_if<bool>(&*v)) return *b;
  return std::nullopt;
}

std::optional<std::string> Preferences::exactString(std::string_view key) const {
  auto v = object(key);
  if (!v) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&*v)) return std::move(*s);
  return std::nullopt;
}

}  // namespace orvane::platform

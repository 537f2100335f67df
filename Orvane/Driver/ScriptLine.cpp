/*
 * Splits a driver script line into blank-separated words and parses them strictly. A number must
 * fill its whole word and be finite, a display id must fit in 32 unsigned bits, and the rest of a
 * line keeps its inner blanks.
 */
#include "Orvane/Driver/ScriptLine.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace orvane::driver {

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  // Any trailing text, such as "2s", makes the whole word fail, and so does a leading '+', which
  // from_chars does not accept.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> parseNumberIn(std::string_view text, double low, double high) {
  const auto value = parseNumber(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<platform::DisplayId> parseDisplayId(std::string_view text) {
  const auto value = parseInteger(text);
  // Ids run from 0 to 0xFFFFFFFF; e.g. "4294967296" and "-1" are refused rather than wrapped.
  if (!value || *value < 0 || *value > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<platform::DisplayId>(*value);
}

std::string_view restOfLine(std::string_view line, const std::vector<std::string_view>& args, std::size_t first) {
  // The offset comes from the word's position inside `line`, so `args` must come from words() on
  // this same line and `first` must index one of them.
  std::string_view rest = line.substr(static_cast<std::size_t>(args[first].data() - line.data()));
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
  return rest;
}

std::string_view unquoted(std::string_view text) {
  // Removes one pair of enclosing quotes. A lone quote character has size 1 and stays as it is.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

platform::Ticks ticks(double seconds) {
  return std::chrono::duration_cast<platform::Ticks>(std::chrono::duration<double>(seconds));
}

std::string fixed(double value, int digits) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

}  // namespace orvane::driver

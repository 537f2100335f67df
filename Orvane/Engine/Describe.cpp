/*
 * Formats floating-point numbers, rectangles and lists of lines for descriptions; numbers use
 * std::to_chars' shortest round-trip output in either fixed or scientific notation.
 */
#include "Orvane/Engine/Describe.h"

#include <cmath>

namespace orvane {
namespace {

template <class F>
std::string describeFloatingPoint(F value, F positionalLimit) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const F magnitude = std::fabs(value);
  // Zero and magnitudes in [1e-4, limit) use fixed notation; e.g. 0.00001 lies below the range and
  // prints as "1e-05".
  const bool positional = magnitude == 0 || (magnitude >= F(1e-4) && magnitude < positionalLimit);
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    positional ? std::chars_format::fixed : std::chars_format::scientific);
  std::string out(buffer, result.ptr);
  // Fixed output of a whole number such as "1" gets ".0" appended, giving "1.0".
  if (positional && out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace

std::string describe(double value) {
  // The limit is 2^53, above which a double no longer holds every integer.
  return describeFloatingPoint(value, 9007199254740992.0);
}

std::string describe(float value) {
  return describeFloatingPoint(value, 16777216.0f);
}

std::string describe(const platform::Rect& rect) {
  return "(" + describe(rect.x) + ", " + describe(rect.y) + ", " + describe(rect.width) + ", " +
         describe(rect.height) + ")";
}

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace orvane

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Time.h"

// The words and numbers of one line of a driver script.
namespace orvane::driver {

// One wait covers at most a day of virtual time; a script waits again for more.
inline constexpr int kMaxWaitSeconds = 86400;
// Far above any display's headroom.
inline constexpr int kMaxEdr = 100;

// The line split at blanks.
std::vector<std::string_view> words(std::string_view line);
// A finite decimal number: "nan" and "inf" are no amounts of anything.
std::optional<double> parseNumber(std::string_view text);
// A number from `low` to `high` (both included).
std::optional<double> parseNumberIn(std::string_view text, double low, double high);
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<platform::DisplayId> parseDisplayId(std::string_view text);
// The rest of the line from the word at `first` on, without trailing blanks.
std::string_view restOfLine(std::string_view line, const std::vector<std::string_view>& args, std::size_t first);
std::string_view unquoted(std::string_view text);
platform::Ticks ticks(double seconds);
std::string fixed(double value, int digits = 3);

}  // namespace orvane::driver

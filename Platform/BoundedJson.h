#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

// Reading JSON that comes from outside the process (files other programs or a crash may have
// damaged, answers from servers) with its nesting bounded: a text of a few kilobytes of "["
// would otherwise cost gigabytes to hold and overflow the stack of any reader that walks it
// recursively.
namespace orvane::platform {

// Deep enough for any real settings, preferences or analytics properties.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Whether arrays and objects nest deeper than `maxDepth` ("[]" is depth 1, a scalar 0). A scan
// of the characters that stops at the first container too deep; strings are skipped as JSON
// reads them, so brackets inside them do not count.
bool exceedsJsonDepth(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// The value of a JSON text; like nlohmann::json::parse without exceptions, a discarded value
// (is_discarded()) when the text is not JSON, and also when it nests deeper than `maxDepth`.
nlohmann::json parseBoundedJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);
// The same for bytes (a preference's data).
nlohmann::json parseBoundedJson(const std::vector<std::uint8_t>& bytes, std::size_t maxDepth = kMaxJsonDepth);

// The texts of the elements of one top-level JSON array, unparsed, without the white space
// around them, so that each can be read (and fail) on its own. An empty text stands for an
// element missing between commas. nullopt when the text is not one array: no "[" first, no
// matching "]", or anything but white space after it. The elements' own syntax is not checked.
std::optional<std::vector<std::string_view>> jsonArrayElements(std::string_view text);

}  // namespace orvane::platform

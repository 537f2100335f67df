#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tallymere/AnyCodable.h"
#include "Tallymere/Result.h"
#include "Tallymere/TLMConfiguration.h"
#include "Tallymere/TLMEvent.h"

// The module's one JSON form of events, contexts and payloads: the queue file and the upload
// body use the same bytes. Encoding is total: a text that is not valid UTF-8 is repaired
// (U+FFFD), a double that is not finite is written as null and a kind without a JSON form as
// null, so that no property value can stop a queue write or an upload.
namespace tallymere::json {

// Member order is part of the form (the writer keeps insertion order).
using OrderedJson = nlohmann::ordered_json;

// Texts are cut to this many user-perceived characters when they are encoded.
inline constexpr std::size_t kMaxTextCharacters = 1000;

// A decoding failure: what was wrong, for debug lines.
struct DecodeError {
  std::string message;
  bool operator==(const DecodeError&) const = default;
};

// UTC, milliseconds, "YYYY-MM-DDThh:mm:ss.sssZ" (the instant floored to the millisecond).
std::string formatTimestamp(WallTime t);
// The internet date-time form, with or without fractional seconds, "Z" or a numeric offset.
std::optional<WallTime> parseTimestamp(std::string_view text);

// Valid UTF-8 (ill-formed sequences replaced) cut to its first kMaxTextCharacters
// user-perceived characters; never splits one.
std::string cutText(std::string_view text);

OrderedJson encodeValue(const AnyCodable& value);
OrderedJson encodeEvent(const TLMEvent& event);
OrderedJson encodeContext(const TLMEventContext& context);

// Compact JSON texts.
std::string encodeEventText(const TLMEvent& event);
std::string encodeEventList(const std::vector<TLMEvent>& events);
std::string encodePayload(const std::vector<TLMEvent>& events, const std::optional<TLMEventContext>& context);
std::string encodePayload(const TLMEventsPayload& payload);

// `now` stands in for a time stamp that is not a date, or one outside the years the clock
// holds (about 1678 to 2261).
Result<AnyCodable, DecodeError> decodeValue(const nlohmann::json& json);
Result<TLMEvent, DecodeError> decodeEvent(const nlohmann::json& json, WallTime now);

// The events of a queue file, and how many of its records were left out.
struct DecodedEventList {
  std::vector<TLMEvent> events;
  std::size_t dropped = 0;
};
// One JSON array of events, read record by record: a record that is not JSON, not an event,
// or nests deeper than outside JSON may (orvane::platform::kMaxJsonDepth, counting the array)
// is left out and counted, and the others are kept in order. Fails only when the text is not
// one JSON array at all.
Result<DecodedEventList, DecodeError> decodeEventList(std::string_view text, WallTime now);

// Experiment definitions: {"id","name","variants"}, all required.
OrderedJson encodeExperimentConfig(const TLMExperimentConfig& config);
std::optional<TLMExperimentConfig> decodeExperimentConfig(const nlohmann::json& json);

}  // namespace tallymere::json

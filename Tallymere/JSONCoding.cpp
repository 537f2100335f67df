/*
 * Converts events, contexts, upload payloads and experiment definitions to and from JSON. Encoding
 * repairs every text to valid UTF-8, cuts string property values with cutText and writes members
 * in a fixed insertion order, so one event gives the same compact bytes whether it goes to a queue
 * file or an upload body. encodeEventList and encodePayload splice those event texts rather than
 * building new ones. Decoding goes through decodeValue, decodeProperties and decodeEvent, which
 * fail with a DecodeError on a wrongly typed member. decodeEventList instead drops and counts bad
 * records.
 */
#include "Tallymere/JSONCoding.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Platform/BoundedJson.h"
#include "Platform/Unicode.h"
#include "Tallymere/RandomIdentifiers.h"

namespace tallymere::json {

namespace chr = std::chrono;
namespace unicode = orvane::platform;

namespace {

// Valid UTF-8 is copied as it is, and anything else is replaced by the result of repairUtf8, so
// every encoded key and value is valid UTF-8.
std::string validText(std::string_view text) {
  return unicode::isValidUtf8(text) ? std::string(text) : unicode::repairUtf8(text);
}

// The writer's own repair never triggers (texts are repaired before they are stored), but it
// keeps dump() from throwing whatever reaches it.
std::string dumpCompact(const OrderedJson& json) {
  // Indent -1 gives the compact form with no white space. ensure_ascii false keeps non-ASCII
  // characters as their UTF-8 bytes instead of escapes.
  return json.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

void putText(OrderedJson& object, const char* key, const std::optional<std::string>& value) {
  // An absent optional writes no member at all, rather than a null.
  if (value) object[key] = validText(*value);
}

// Reads exactly count ASCII digits from the front and consumes them only on success. On a short
// text or a non-digit, text is left as it was, though value may hold a partial number. With count
// at most 4, value stays below 10000.
bool takeDigits(std::string_view& text, std::size_t count, int& value) {
  if (text.size() < count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  text.remove_prefix(count);
  return true;
}

bool takeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// Reads an optional text member: missing or null is absent, another kind fails.
bool readOptionalText(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
  // A member of any kind other than text or null makes the caller fail. When the member is missing
  // or null, out keeps whatever it held.
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Keys are repaired but not cut, and values go through encodeValue, so nested values follow the
// same rules. Members are written in the iteration order of properties.
OrderedJson encodeProperties(const Properties& properties) {
  auto object = OrderedJson::object();
  for (const auto& [key, element] : properties) object[validText(key)] = encodeValue(element);
  return object;
}

// The first element that fails to decode fails the whole object, and the partly built dictionary
// is discarded.
Result<Properties, DecodeError> decodeProperties(const nlohmann::json& json) {
  Properties dictionary;
  for (const auto& [key, element] : json.items()) {
    auto decoded = decodeValue(element);
    if (!decoded) return decoded.error();
    dictionary.emplace(key, std::move(decoded).value());
  }
  return dictionary;
}

}  // namespace

std::string formatTimestamp(WallTime t) {
  // Flooring rather than truncating keeps instants before 1970 correct: day is the day that
  // contains the instant, so ms - day lies between zero and one day. For example, 1.5 s after the
  // epoch gives 1970-01-01T00:00:01.500Z.
  const auto ms = chr::floor<chr::milliseconds>(t);
  const auto day = chr::floor<chr::days>(ms);
  const chr::year_month_day ymd{day};
  const chr::hh_mm_ss<chr::milliseconds> time{ms - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return text;
}

std::optional<WallTime> parseTimestamp(std::string_view text) {
  // Every field has a fixed width: four digits for the year and two each for month, day, hour,
  // minute and second, with the separators between them. Anything shorter or out of order fails.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!takeDigits(text, 4, year) || !takeChar(text, '-') || !takeDigits(text, 2, month) ||
      !takeChar(text, '-') || !takeDigits(text, 2, day) || !takeChar(text, 'T') ||
      !takeDigits(text, 2, hour) || !takeChar(text, ':') || !takeDigits(text, 2, minute) ||
      !takeChar(text, ':') || !takeDigits(text, 2, second)) {
    return std::nullopt;
  }
  // Fractional seconds, kept to the millisecond.
  chr::milliseconds fraction{0};
  // Any number of fraction digits is accepted, but only the first three count and the rest are
  // dropped without rounding. ".5" gives 500 ms and ".1239" gives 123 ms, while a dot with no
  // digit after it fails.
  if (takeChar(text, '.')) {
    std::size_t digits = 0;
    int millis = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
      if (digits < 3) millis = millis * 10 + (text.front() - '0');
      ++digits;
      text.remove_prefix(1);
    }
    if (digits == 0) return std::nullopt;
    // Pads a short fraction to milliseconds: the single digit 5 is multiplied by 10 twice, giving
    // 500.
    for (std::size_t d = digits; d < 3; ++d) millis *= 10;
    fraction = chr::milliseconds(millis);
  }
  chr::minutes offset{0};
  // A numeric offset must be +hh:mm or -hh:mm, with hours up to 23 and minutes up to 59. A
  // lower-case z or an offset without a colon fails.
  if (!takeChar(text, 'Z')) {
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;
    const int sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    int offsetHours = 0, offsetMinutes = 0;
    if (!takeDigits(text, 2, offsetHours) || !takeChar(text, ':') || !takeDigits(text, 2, offsetMinutes) ||
        offsetHours > 23 || offsetMinutes > 59) {
      return std::nullopt;
    }
    // The offset is how far local time is ahead of UTC, so it is subtracted below: 12:00:00+02:00
    // becomes 10:00:00Z.
    offset = chr::minutes(sign * (offsetHours * 60 + offsetMinutes));
  }
  // Field ranges are checked here because takeDigits accepts any digits. Trailing text fails, and
  // so does a leap second written as 60.
  if (!text.empty() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const chr::year_month_day ymd{chr::year(year), chr::month(static_cast<unsigned>(month)),
                                chr::day(static_cast<unsigned>(day))};
  // ok() rejects month 0 or 13 and any day the month lacks, such as February 30.
  if (!ymd.ok()) return std::nullopt;
  // In milliseconds every four-digit year fits; in the clock's nanoseconds only about 1678 to
  // 2261 do. An instant outside that is not a date this system can hold.
  const chr::sys_time<chr::milliseconds> instant =
      chr::sys_days(ymd) + chr::hours(hour) + chr::minutes(minute) + chr::seconds(second) + fraction - offset;
  constexpr auto earliest = chr::time_point_cast<chr::milliseconds>(WallTime::min());
  constexpr auto latest = chr::time_point_cast<chr::milliseconds>(WallTime::max());
  // The range check runs in milliseconds, so an instant the clock cannot hold is caught before the
  // cast to the clock's own duration.
  if (instant < earliest || instant > latest) return std::nullopt;
  return chr::time_point_cast<WallTime::duration>(instant);
}

std::string cutText(std::string_view text) {
  auto valid = validText(text);
  // Every character takes at least one byte: a short text needs no scan.
  if (valid.size() <= kMaxTextCharacters) return valid;
  // A longer text is cut by firstCharacters on the repaired text, so the limit counts characters,
  // not bytes.
  return std::string(unicode::firstCharacters(valid, kMaxTextCharacters));
}

OrderedJson encodeValue(const AnyCodable& value) {
  return std::visit(
      [](const auto& v) -> OrderedJson {
        using T = std::decay_t<decltype(v)>;
        // Values with no JSON form become null instead of failing, so no single property stops the
        // encoding.
        if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, UnsupportedValue>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>) {
          return v;
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no form for NaN or infinity.
          if (!std::isfinite(v)) return nullptr;
          return v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          // Only string values are cut to kMaxTextCharacters. Property keys, event names and
          // context fields are repaired but kept whole.
          return cutText(v);
        } else if constexpr (std::is_same_v<T, PropertyList>) {
          auto array = OrderedJson::array();
          for (const auto& element : v) array.push_back(encodeValue(element));
          return array;
        } else {
          // Every alternative must have a branch: a new kind added to AnyCodable stops this from
          // compiling until it is handled.
          static_assert(std::is_same_v<T, Properties>);
          return encodeProperties(v);
        }
      },
      value.value());
}

OrderedJson encodeEvent(const TLMEvent& event) {
  OrderedJson object = OrderedJson::object();
  // Name, client event id and time stamp are always written first, in this order. The optional
  // fields that follow are omitted when absent, so two events with equal values give equal bytes.
  object["name"] = validText(event.name());
  object["client_event_id"] = validText(event.clientEventId());
  object["timestamp"] = formatTimestamp(event.timestamp());
  putText(object, "user_id", event.userId);
  putText(object, "session_id", event.sessionId);
  putText(object, "platform", event.platform);
  putText(object, "app_version", event.appVersion);
  putText(object, "app_build_number", event.appBuildNumber);
  putText(object, "os_version", event.osVersion);
  putText(object, "environment", event.environment);
  putText(object, "device_manufacturer", event.deviceManufacturer);
  putText(object, "locale", event.locale);
  putText(object, "timezone", event.timezone);
  if (event.properties) object["properties"] = encodeProperties(*event.properties);
  return object;
}

OrderedJson encodeContext(const TLMEventContext& context) {
  OrderedJson object = OrderedJson::object();
  putText(object, "platform", context.platform);
  putText(object, "app_version", context.appVersion);
  putText(object, "app_build_number", context.appBuildNumber);
  putText(object, "os_version", context.osVersion);
  putText(object, "user_id", context.userId);
  putText(object, "session_id", context.sessionId);
  putText(object, "environment", context.environment);
  putText(object, "device_manufacturer", context.deviceManufacturer);
  putText(object, "locale", context.locale);
  putText(object, "timezone", context.timezone);
  return object;
}

std::string encodeEventText(const TLMEvent& event) {
  return dumpCompact(encodeEvent(event));
}

std::string encodeEventList(const std::vector<TLMEvent>& events) {
  // Joined by hand from encodeEventText, so each element is byte for byte the text stored for that
  // event, with no white space. An empty vector gives "[]".
  std::string text = "[";
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (i > 0) text += ',';
    text += encodeEventText(events[i]);
  }
  text += ']';
  return text;
}

std::string encodePayload(const std::vector<TLMEvent>& events,
                          const std::optional<TLMEventContext>& context) {
  // Spliced as text to reuse those event bytes: "events" comes first, and "context" follows only
  // when a context is given.
  std::string text = "{\"events\":" + encodeEventList(events);
  if (context) text += ",\"context\":" + dumpCompact(encodeContext(*context));
  text += '}';
  return text;
}

std::string encodePayload(const TLMEventsPayload& payload) {
  return encodePayload(payload.events, payload.context);
}

Result<AnyCodable, DecodeError> decodeValue(const nlohmann::json& json) {
  // Integers keep their kind. A negative JSON integer becomes int64, a non-negative one is handed
  // to AnyCodable as a uint64, and only a number with a fraction or exponent becomes a double.
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return AnyCodable(nullptr);
    case nlohmann::json::value_t::boolean:
      return AnyCodable(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return AnyCodable(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
      // Beyond the signed range the value is read as a double, which keeps its magnitude.
      return AnyCodable(json.get<std::uint64_t>());
    }
    case nlohmann::json::value_t::number_float:
      return AnyCodable(json.get<double>());
    case nlohmann::json::value_t::string:
      return AnyCodable(json.get<std::string>());
    case nlohmann::json::value_t::array: {
      PropertyList list;
      list.reserve(json.size());
      for (const auto& element : json) {
        auto decoded = decodeValue(element);
        if (!decoded) return decoded.error();
        list.push_back(std::move(decoded).value());
      }
      return AnyCodable(std::move(list));
    }
    case nlohmann::json::value_t::object: {
      auto dictionary = decodeProperties(json);
      if (!dictionary) return dictionary.error();
      return AnyCodable(std::move(dictionary).value());
    }
    // The remaining kinds, such as binary or a discarded parse, have no value form and fail.
    default:
      return DecodeError{"Unable to decode value"};
  }
}

Result<TLMEvent, DecodeError> decodeEvent(const nlohmann::json& json, WallTime now) {
  if (!json.is_object()) return DecodeError{"An event is not a JSON object"};
  const auto name = json.find("name");
  if (name == json.end() || !name->is_string()) return DecodeError{"An event has no text \"name\""};

  std::optional<std::string> clientEventId;
  if (!readOptionalText(json, "client_event_id", clientEventId)) {
    return DecodeError{"An event's \"client_event_id\" is not a text"};
  }

  const auto timestamp = json.find("timestamp");
  if (timestamp == json.end() || !timestamp->is_string()) {
    return DecodeError{"An event has no text \"timestamp\""};
  }
  // A time stamp that is not a date keeps the event, stamped now.
  const auto when = parseTimestamp(timestamp->get_ref<const std::string&>()).value_or(now);

  // A missing or null client_event_id gets a fresh random UUID, so decoding the same record twice
  // can give two different ids.
  TLMEvent event(name->get<std::string>(), clientEventId ? std::move(*clientEventId) : randomUUIDString(),
                 when);
  // Each entry ties a member name to the event field it fills. The first wrongly typed member
  // stops decoding, and its name goes into the message.
  const std::pair<const char*, std::optional<std::string>*> fields[] = {
      {"user_id", &event.userId},
      {"session_id", &event.sessionId},
      {"platform", &event.platform},
      {"app_version", &event.appVersion},
      {"app_build_number", &event.appBuildNumber},
      {"os_version", &event.osVersion},
      {"environment", &event.environment},
      {"device_manufacturer", &event.deviceManufacturer},
      {"locale", &event.locale},
      {"timezone", &event.timezone},
  };
  for (const auto& [key, field] : fields) {
    if (!readOptionalText(json, key, *field)) {
      return DecodeError{std::string("An event's \"") + key + "\" is not a text"};
    }
  }

  // Properties may be missing or null. Any other non-object fails the event, as does any property
  // value that decodeValue cannot read.
  if (const auto properties = json.find("properties"); properties != json.end() && !properties->is_null()) {
    if (!properties->is_object()) return DecodeError{"An event's \"properties\" is not an object"};
    auto decoded = decodeProperties(*properties);
    if (!decoded) return decoded.error();
    event.properties = std::move(decoded).value();
  }
  return event;
}

Result<DecodedEventList, DecodeError> decodeEventList(std::string_view text, WallTime now) {
  // Splits the text into its top-level array elements without decoding them, so one bad record
  // does not make the rest unreadable.
  const auto records = orvane::platform::jsonArrayElements(text);
  if (!records) return DecodeError{"The data is not a JSON array"};
  DecodedEventList list;
  list.events.reserve(records->size());
  for (const auto record : *records) {
    // The array itself is the first level of nesting.
    if (const auto json = orvane::platform::parseBoundedJson(record, orvane::platform::kMaxJsonDepth - 1);
        !json.is_discarded()) {
      if (auto event = decodeEvent(json, now)) {
        list.events.push_back(std::move(event).value());
        continue;
      }
    }
    // Reached both for a record that does not parse within the depth limit and for one that parses
    // but is not a valid event.
    ++list.dropped;
  }
  return list;
}

OrderedJson encodeExperimentConfig(const TLMExperimentConfig& config) {
  OrderedJson object = OrderedJson::object();
  object["id"] = validText(config.id);
  object["name"] = validText(config.name);
  auto variants = OrderedJson::array();
  for (const auto& v : config.variants) variants.push_back(validText(v));
  object["variants"] = std::move(variants);
  return object;
}

std::optional<TLMExperimentConfig> decodeExperimentConfig(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto id = json.find("id");
  const auto name = json.find("name");
  const auto variants = json.find("variants");
  if (id == json.end() || !id->is_string() || name == json.end() || !name->is_string() ||
      variants == json.end() || !variants->is_array()) {
    return std::nullopt;
  }
  // A single non-text variant rejects the whole config, while an empty variants array is accepted.
  TLMExperimentConfig config{id->get<std::string>(), name->get<std::string>(), {}};
  for (const auto& v : *variants) {
    if (!v.is_string()) return std::nullopt;
    config.variants.push_back(v.get<std::string>());
  }
  return config;
}

}  // namespace tallymere::json

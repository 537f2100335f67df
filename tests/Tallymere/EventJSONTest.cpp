/*
 * Checks the JSON side of events: fresh client ids, the encoder's fixed key order, the timestamp
 * format, how each property value kind is written, the thousand-character cut, the upload payload
 * layout, and how forgiving the decoder is with bad records. Encoding goes through
 * json::encodeEvent, encodeEventText and encodePayload. Decoding goes through decodeEvent and
 * decodeEventList, which take a fallback time for timestamps that cannot be read. The round-trip
 * test ties the two together: decoding the encoder's output and encoding it again must give
 * identical text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>

#include "Tallymere/JSONCoding.h"
#include "Tallymere/RandomIdentifiers.h"

namespace tallymere {
namespace {

using orvane::platform::WallTime;
using namespace std::chrono_literals;

// 2025-03-01 14:07:09.512 UTC
const WallTime kWhen{std::chrono::milliseconds(1740838029512)};

// OrderedJson keeps the order in which keys were written, so comparing this vector checks field
// order and not only presence.
std::vector<std::string> keysOf(const json::OrderedJson& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(TLMEventTest, NewEventHasAFreshUpperCaseUUID) {
  // Matches upper-case hex with version nibble 4 and variant 8, 9, A or B, the form of a random
  // UUID. The loop also requires 200 draws to be distinct.
  const std::regex uuid("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const TLMEvent event("Load", std::nullopt, kWhen);
    EXPECT_TRUE(std::regex_match(event.clientEventId(), uuid)) << event.clientEventId();
    seen.insert(event.clientEventId());
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(EventEncodingTest, KeySetsWithAndWithoutProperties) {
  const TLMEvent bare("Load", std::nullopt, kWhen);
  // With no properties the key is left out entirely. An empty Properties instead writes
  // "properties":{}.
  const auto bareJson = json::encodeEvent(bare);
  EXPECT_EQ(keysOf(bareJson), (std::vector<std::string>{"name", "client_event_id", "timestamp"}));
  EXPECT_EQ(bareJson["timestamp"], "2025-03-01T14:07:09.512Z");

  const TLMEvent empty("Load", Properties{}, kWhen);
  EXPECT_EQ(json::encodeEventText(empty),
            "{\"name\":\"Load\",\"client_event_id\":\"" + empty.clientEventId() +
                "\",\"timestamp\":\"2025-03-01T14:07:09.512Z\",\"properties\":{}}");
}

TEST(EventEncodingTest, WritesPresentFieldsInTheFixedOrder) {
  TLMEvent event("orvane_enable", Properties{{"$sdk", "x"}}, kWhen);
  // Assigned out of order on purpose; absent ones stay out (never null).
  event.timezone = "Europe/Berlin";
  event.userId = "$anon_abcdefghijkl";
  event.osVersion = "14.2.1";
  event.platform = "macos";
  event.locale = "en_US";
  event.sessionId = "S";
  // Setters were called out of order, yet the keys come out in one fixed order, and unset fields
  // are absent rather than null.
  EXPECT_EQ(keysOf(json::encodeEvent(event)),
            (std::vector<std::string>{"name", "client_event_id", "timestamp", "user_id", "session_id",
                                      "platform", "os_version", "locale", "timezone", "properties"}));

  event.appVersion = "2.3";
  event.appBuildNumber = "231";
  event.environment = "production";
  event.deviceManufacturer = "Apple";
  EXPECT_EQ(
      keysOf(json::encodeEvent(event)),
      (std::vector<std::string>{"name", "client_event_id", "timestamp", "user_id", "session_id", "platform",
                                "app_version", "app_build_number", "os_version", "environment",
                                "device_manufacturer", "locale", "timezone", "properties"}));

  TLMEventContext context;
  context.timezone = "UTC";
  context.platform = "macos";
  context.userId = "u";
  context.appVersion = "2.0";
  context.sessionId = "s";
  // The context encoder follows its own fixed order: platform comes before user_id although it was
  // set second.
  EXPECT_EQ(keysOf(json::encodeContext(context)),
            (std::vector<std::string>{"platform", "app_version", "user_id", "session_id", "timezone"}));
}

TEST(EventEncodingTest, TimestampsAreUTCMillisecondsFloored) {
  struct Case {
    WallTime when;
    const char* text;
  };
  // Sub-millisecond parts are dropped, so +999999 ns still prints .512. One millisecond before the
  // epoch prints the last millisecond of the prior second, which shows negative times are floored,
  // not truncated toward zero.
  const Case cases[] = {
      {WallTime(0ns), "1970-01-01T00:00:00.000Z"},
      {kWhen + 999999ns, "2025-03-01T14:07:09.512Z"},
      {WallTime(std::chrono::milliseconds(951782400007)), "2000-02-29T00:00:00.007Z"},
      {WallTime(-1ms), "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& k : cases) EXPECT_EQ(json::formatTimestamp(k.when), k.text);
}

TEST(EventEncodingTest, PropertyValuesOfEveryKind) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    AnyCodable value;
    const char* json;
  };
  // Integers of either signedness print without a fraction. 2.0 keeps ".0", so it reads back as a
  // double. The largest uint64 does not fit int64, so it is written as a double in exponent form.
  // A WallTime property is an unsupported kind.
  const Case cases[] = {
      {nullptr, "null"},
      {true, "true"},
      {std::int64_t{-42}, "-42"},
      {7u, "7"},
      {1.5, "1.5"},
      {2.0, "2.0"},
      // JSON has no form for these: null keeps the event (and every later one) writable.
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {inf, "null"},
      {-inf, "null"},
      {"text \"quoted\"", R"("text \"quoted\"")"},
      // Ill-formed UTF-8 is repaired rather than refused.
      {std::string("a\xFF"
                   "b"),
       "\"a\xEF\xBF\xBD"
       "b\""},
      // Unsupported kinds are written as null.
      {AnyCodable(kWhen), "null"},
      {PropertyList{1, "x", PropertyList{false}, Properties{{"k", nullptr}}},
       R"([1,"x",[false],{"k":null}])"},
      {Properties{{"b", 1}, {std::string("\xC0"), 2}}, "{\"b\":1,\"\xEF\xBF\xBD\":2}"},
      {std::numeric_limits<std::uint64_t>::max(), "1.8446744073709552e+19"},
  };
  // dump() with no indent gives the compact text, which is compared byte for byte.
  for (const auto& k : cases) EXPECT_EQ(json::encodeValue(k.value).dump(), k.json);
  // The writer would print a non-finite double as null by itself; the encoded value must
  // already be null, so that no reader of it meets a number JSON cannot hold.
  for (const double d : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
    EXPECT_TRUE(json::encodeValue(d).is_null()) << d;
    EXPECT_TRUE(json::encodeValue(PropertyList{d}).at(0).is_null()) << d;
  }

  // Both a bad name and a NaN property are in one event. The name is repaired and the NaN becomes
  // null, and the whole event still encodes.
  TLMEvent poisoned(std::string("bad\xFE"), Properties{{"n", std::numeric_limits<double>::quiet_NaN()}},
                    kWhen);
  const auto text = json::encodeEventText(poisoned);
  EXPECT_NE(text.find("\"name\":\"bad\xEF\xBF\xBD\""), std::string::npos);
  EXPECT_NE(text.find("\"properties\":{\"n\":null}"), std::string::npos);
}

TEST(EventEncodingTest, TextsAreCutToAThousandUserPerceivedCharacters) {
  const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // two code points, one character
  const std::string accented = "e\xCC\x81";                     // e + combining acute
  struct Case {
    std::string text;
    std::string expected;
  };
  // The cut counts user-perceived characters, not bytes or code points. 999 two-code-point flags
  // stay whole and 1001 are cut to 1000. In the combining case, the two trailing marks join the
  // 1000th character, and only the "z" after it is dropped. In the last case the broken sequence
  // becomes one repaired character followed by "bc", giving 1002 characters, which are cut to 999
  // 'a' plus the repaired one.
  const Case cases[] = {
      {std::string(1200, 'a'), std::string(1000, 'a')},
      {std::string(1000, 'a'), std::string(1000, 'a')},
      {repeated(flag, 999), repeated(flag, 999)},
      {repeated(accented, 999), repeated(accented, 999)},
      {repeated(flag, 1001), repeated(flag, 1000)},
      {repeated(accented, 1000) + "\xCC\x81\xCC\x81z",
       repeated(accented, 999) + accented + "\xCC\x81\xCC\x81"},
      // Repaired first, then cut: the cut never yields ill-formed UTF-8.
      {std::string(999, 'a') + "\xE2\x82" + "bc", std::string(999, 'a') + "\xEF\xBF\xBD"},
  };
  for (const auto& k : cases) {
    const auto cut = json::cutText(k.text);
    // Comparing sizes first makes a byte-length mismatch obvious in the failure output before the
    // long strings are compared.
    EXPECT_EQ(cut.size(), k.expected.size());
    EXPECT_EQ(cut, k.expected);
  }

  // Nested texts are cut as well; keys are kept whole; the value in memory is untouched.
  const std::string longKey(1500, 'k');
  // A 2000-character text inside a list and a 1001-character text inside a nested object are both
  // cut to 1000. The 1500-character key must still index the encoded object unchanged.
  const Properties properties{{"list", PropertyList{std::string(2000, 'x')}},
                              {longKey, Properties{{"inner", std::string(1001, 'y')}}}};
  TLMEvent event("Load", properties, kWhen);
  const auto encoded = json::encodeEvent(event);
  EXPECT_EQ(encoded["properties"]["list"][0].get<std::string>().size(), 1000u);
  EXPECT_EQ(encoded["properties"][longKey]["inner"].get<std::string>().size(), 1000u);
  // Encoding works on a copy, so the event's own property still holds all 2000 characters.
  EXPECT_EQ(std::get<PropertyList>(event.properties->at("list").value())[0],
            AnyCodable(std::string(2000, 'x')));
}

TEST(EventEncodingTest, PayloadHoldsEventsOldestFirstAndTheContextWhenGiven) {
  const TLMEvent first("A", std::nullopt, kWhen);
  const TLMEvent second("B", std::nullopt, kWhen + 1ms);
  TLMEventContext context;
  context.platform = "macos";
  // The payload is the events array in the order given, followed by a context object only when one
  // is passed.
  const auto withContext = json::encodePayload({first, second}, context);
  EXPECT_EQ(withContext, "{\"events\":[" + json::encodeEventText(first) + "," +
                             json::encodeEventText(second) + "],\"context\":{\"platform\":\"macos\"}}");
  EXPECT_EQ(json::encodePayload({}, std::nullopt), "{\"events\":[]}");
}

TEST(EventDecodingTest, RoundTripKeepsEveryFieldAndTheMilliseconds) {
  // The timestamp carries 345678 ns beyond whole milliseconds. Encoding keeps only the
  // milliseconds, so the decoded event equals kWhen. The fallback of 0 is never used because the
  // timestamp is valid.
  TLMEvent event("orvane_enable",
                 Properties{{"i", 3},
                            {"d", 0.25},
                            {"s", "x"},
                            {"n", nullptr},
                            {"b", false},
                            {"l", PropertyList{1, "two"}},
                            {"o", Properties{{"k", "v"}}}},
                 kWhen + 345678ns);
  event.userId = "u";
  event.sessionId = "s";
  event.platform = "macos";
  event.appVersion = "2.0";
  event.appBuildNumber = "20";
  event.osVersion = "15.0";
  event.environment = "production";
  event.deviceManufacturer = "Apple";
  event.locale = "en_US";
  event.timezone = "Europe/Berlin";

  const auto decoded = json::decodeEventList(json::encodeEventList({event}), WallTime(0ns));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  ASSERT_EQ(decoded.value().events.size(), 1u);
  const auto& back = decoded.value().events[0];
  EXPECT_EQ(back.timestamp(), kWhen);  // milliseconds kept, finer parts floored
  EXPECT_EQ(json::encodeEventText(back), json::encodeEventText(event));
  EXPECT_EQ(back.properties, event.properties);
  EXPECT_EQ(back.clientEventId(), event.clientEventId());
  EXPECT_EQ(back.timezone, "Europe/Berlin");
}

TEST(EventDecodingTest, MalformedRecords) {
  // The fallback time is a day after kWhen, so a record stamped with it is clearly told apart from
  // a parsed one.
  const WallTime now = kWhen + 24h;
  struct Case {
    const char* json;
    bool ok;
    std::optional<WallTime> timestamp;  // when ok
  };
  // With no fraction, .000 is read, giving kWhen minus 512 ms. The fraction ".5" means 500 ms,
  // giving kWhen minus 12 ms. A +02:00 offset is subtracted back to kWhen. An impossible day, hour
  // 24, an empty fraction or a missing zone falls back to now. At the clock's edge, 9223372036854
  // ms, the largest whole millisecond below the signed 64-bit nanosecond limit, is accepted and
  // one more falls back. Null optional fields count as absent and unknown keys are ignored. A
  // missing name or timestamp, or any field of the wrong JSON type, refuses the record.
  const Case cases[] = {
      {R"({"name":"Load","timestamp":"2025-03-01T14:07:09Z"})", true, kWhen - 512ms},
      {R"({"name":"Load","timestamp":"2025-03-01T14:07:09.5Z"})", true, kWhen - 12ms},
      {R"({"name":"Load","timestamp":"2025-03-01T16:07:09.512+02:00"})", true, kWhen},
      {R"({"name":"Load","timestamp":"yesterday"})", true, now},
      {R"({"name":"Load","timestamp":"2025-02-30T00:00:00Z"})", true, now},
      {R"({"name":"Load","timestamp":"2025-03-01T24:00:00Z"})", true, now},
      {R"({"name":"Load","timestamp":"2025-03-01T14:07:09.Z"})", true, now},
      {R"({"name":"Load","timestamp":"2025-03-01T14:07:09.512"})", true, now},
      // Outside the years the clock holds: not a date either.
      {R"({"name":"Load","timestamp":"3025-03-01T14:07:09.512Z"})", true, now},
      {R"({"name":"Load","timestamp":"0001-01-01T00:00:00.000Z"})", true, now},
      {R"({"name":"Load","timestamp":"9999-12-31T23:59:59.999-23:59"})", true, now},
      {R"({"name":"Load","timestamp":"2262-04-11T23:47:16.855Z"})", true, now},
      {R"({"name":"Load","timestamp":"1677-09-21T00:12:43.145Z"})", true, now},
      {R"({"name":"Load","timestamp":"2262-04-11T23:47:16.854Z"})", true,
       WallTime(std::chrono::milliseconds(9223372036854))},
      {R"({"name":"Load","timestamp":"1677-09-21T00:12:43.146Z"})", true,
       WallTime(std::chrono::milliseconds(-9223372036854))},
      {R"({"name":"Load","timestamp":"2025-03-01T14:07:09.512Z","client_event_id":null,"user_id":null,"properties":null,"extra":[1]})",
       true, kWhen},
      {R"({"name":"Load"})", false, {}},
      {R"({"timestamp":"2025-03-01T14:07:09.512Z"})", false, {}},
      {R"({"name":7,"timestamp":"2025-03-01T14:07:09.512Z"})", false, {}},
      {R"({"name":"Load","timestamp":17})", false, {}},
      {R"({"name":"Load","timestamp":"2025-03-01T14:07:09.512Z","user_id":5})", false, {}},
      {R"({"name":"Load","timestamp":"2025-03-01T14:07:09.512Z","client_event_id":5})", false, {}},
      {R"({"name":"Load","timestamp":"2025-03-01T14:07:09.512Z","properties":[1]})", false, {}},
      {R"(["Load"])", false, {}},
  };
  for (const auto& k : cases) {
    const auto decoded = json::decodeEvent(nlohmann::json::parse(k.json), now);
    ASSERT_EQ(decoded.ok(), k.ok) << k.json;
    if (!k.ok) continue;
    const auto& event = decoded.value();
    EXPECT_EQ(event.name(), "Load");
    EXPECT_EQ(event.timestamp(), *k.timestamp) << k.json;
    // A missing or null client_event_id is replaced by a new 36-character id instead of refusing
    // the record.
    EXPECT_EQ(event.clientEventId().size(), 36u) << "a missing id is made afresh";
    EXPECT_FALSE(event.userId);
    EXPECT_FALSE(event.properties);
  }
}

TEST(EventDecodingTest, AListLosesOnlyTheRecordsThatAreNotEvents) {
  const auto good = [](const char* name) { return json::encodeEventText(TLMEvent(name, std::nullopt, kWhen)); };
  const std::string stamp = R"("timestamp":"2025-03-01T14:07:09.512Z")";
  struct Case {
    std::string text;
    std::vector<std::string> names;  // kept, in order
    std::size_t dropped;
  };
  // A record that is not an event is dropped and counted while its neighbours are kept. Empty
  // slots from ",," and a trailing comma count as two drops, and non-object items count one each.
  // Brackets inside a string name must not confuse the record splitter. The depth limit is 64: the
  // list, the event and the properties make 3, plus 61 brackets is accepted, while 62 drops that
  // record.
  const Case cases[] = {
      {"[]", {}, 0},
      {" [ ] \n", {}, 0},
      {"[" + good("A") + "," + good("B") + "]", {"A", "B"}, 0},
      {"[" + good("A") + R"(,{)" + stamp + "}," + good("B") + "]", {"A", "B"}, 1},
      {"[" + good("A") + R"(,{"name":"B",)" + stamp + "}}," + good("C") + "]", {"A", "C"}, 1},
      {"[" + good("A") + ",," + good("B") + ",]", {"A", "B"}, 2},
      {"[1, \"x\", null, [" + good("A") + "]]", {}, 4},
      {"[" + good("A") + R"(,{"name":"],[}{",)" + stamp + "}]", {"A", "],[}{"}, 0},
      // Nested 64 deep counting the list, the event and its properties, and one level deeper.
      {R"([{"name":"A",)" + stamp + R"(,"properties":{"p":)" + std::string(61, '[') + std::string(61, ']') +
           "}}]",
       {"A"}, 0},
      {R"([{"name":"A",)" + stamp + R"(,"properties":{"p":)" + std::string(62, '[') + std::string(62, ']') +
           "}}," + good("B") + "]",
       {"B"}, 1},
  };
  for (const auto& k : cases) {
    const auto decoded = json::decodeEventList(k.text, kWhen);
    ASSERT_TRUE(decoded.ok()) << k.text;
    std::vector<std::string> names;
    for (const auto& event : decoded.value().events) names.push_back(event.name());
    EXPECT_EQ(names, k.names) << k.text;
    EXPECT_EQ(decoded.value().dropped, k.dropped) << k.text;
  }
  // Not one array at all.
  for (const std::string& text : std::vector<std::string>{"", "{}", "[", "[" + good("A"), "[" + good("A") + "]]", "[1] [2]", "x[]",
                                 std::string(100000, '[')}) {
    EXPECT_FALSE(json::decodeEventList(text, kWhen).ok()) << text.substr(0, 40);
  }
}

TEST(EventDecodingTest, NestingTooDeepForAnyReaderCostsOnlyItsRecord) {
  // 200 000 levels: enough to overflow a thread's stack in a recursive reader.
  const std::string deep = R"({"name":"Deep","timestamp":"2025-03-01T14:07:09.512Z","properties":{"p":)" +
                           std::string(200000, '[') + std::string(200000, ']') + "}}";
  const auto good = json::encodeEventText(TLMEvent("Good", std::nullopt, kWhen));
  const auto decoded = json::decodeEventList("[" + good + "," + deep + "," + good + "]", kWhen);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().events.size(), 2u);
  EXPECT_EQ(decoded.value().dropped, 1u);
}

TEST(AnyCodableTest, EqualityFollowsKindAndValue) {
  // A default AnyCodable equals null. int and int64 of the same value are equal, but int and
  // double differ, and so do bool and int. A WallTime value is not equal even to itself, since
  // unsupported kinds never compare equal.
  EXPECT_EQ(AnyCodable(nullptr), AnyCodable());
  EXPECT_EQ(AnyCodable(3), AnyCodable(std::int64_t{3}));
  EXPECT_NE(AnyCodable(3), AnyCodable(3.0));
  EXPECT_NE(AnyCodable(true), AnyCodable(1));
  EXPECT_EQ(AnyCodable("a"), AnyCodable(std::string("a")));
  EXPECT_EQ(AnyCodable(PropertyList{1, "a"}), AnyCodable(PropertyList{1, "a"}));
  EXPECT_NE(AnyCodable(Properties{{"k", 1}}), AnyCodable(Properties{{"k", 2}}));
  EXPECT_NE(AnyCodable(kWhen), AnyCodable(kWhen));
}

}  // namespace
}  // namespace tallymere

// The analytics queue file as a crash, a disk or another version may leave it: reading it
// never fails on one record, and whatever was read is written back in a form that reads again
// whole.
#include "FuzzInput.h"
#include "Tallymere/JSONCoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tallymere;
  using orvane::fuzz::require;
  const orvane::platform::WallTime now{std::chrono::milliseconds(1740838029512)};
  const auto decoded = json::decodeEventList(orvane::fuzz::textOf(data, size), now);
  if (!decoded) return 0;
  const auto& events = decoded.value().events;

  const std::string written = json::encodeEventList(events);
  const auto again = json::decodeEventList(written, now);
  require(again.ok() && again.value().dropped == 0, "what the queue writes reads back whole");
  require(again.value().events.size() == events.size(), "every event is written");
  require(json::encodeEventList(again.value().events) == written, "a second round trip writes the same bytes");
  return 0;
}

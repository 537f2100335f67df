// Repair of ill-formed UTF-8 and the cuts by user-perceived characters: every text from outside
// (a server's answer, a stored property) goes through them before it is shown or sent.
#include "FuzzInput.h"
#include "Platform/Unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::platform;
  using orvane::fuzz::require;
  const std::string_view input = orvane::fuzz::textOf(data, size);

  const std::string repaired = repairUtf8(input);
  require(isValidUtf8(repaired), "repairing gives valid UTF-8");
  require(!isValidUtf8(input) || repaired == input, "valid UTF-8 comes back unchanged");
  require(repairUtf8(repaired) == repaired, "repairing twice changes nothing");

  const std::size_t count = size % 9;
  const std::string_view first = firstCharacters(repaired, count);
  require(repaired.substr(0, first.size()) == first && isValidUtf8(first), "a cut keeps a valid prefix");
  require(characterCount(first) <= count, "a cut keeps at most its count");
  const std::size_t offset = offsetOfLastCharacters(repaired, count);
  require(offset <= repaired.size() && isValidUtf8(std::string_view(repaired).substr(offset)),
          "the last characters start at a character");
  require(isValidUtf8(quotedPrefix(repaired, count)), "a quoted prefix is valid UTF-8");
  return 0;
}

// The technical log's own handling of outside text: a text from another program (a window
// class, a server's reply) becomes one line's worth, escaped; and a log file of any content is
// cut to a tail that starts on a character and a line, within the character and byte limits,
// exactly where the trim's plain definition puts it.
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Unicode.h"

namespace {

// The trim as plainly defined: the last `n` characters by ICU's boundaries over the whole text,
// fewer when they hold more than `bytes` bytes (from the first character that starts within the
// last `bytes`), then everything through their first "\n" dropped.
std::string plainKept(const std::string& text, std::size_t n, std::size_t bytes) {
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
  ubrk_setUText(it, ut, &status);
  std::vector<std::size_t> boundaries;
  for (std::int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it)) boundaries.push_back(static_cast<std::size_t>(b));
  ubrk_close(it);
  utext_close(ut);
  const std::size_t count = boundaries.size() - 1;
  std::size_t start = count > n ? boundaries[count - n] : 0;
  while (text.size() - start > bytes) start = *std::upper_bound(boundaries.begin(), boundaries.end(), start);
  const std::string kept = text.substr(start);
  const std::size_t lf = kept.find('\n');
  return lf == std::string::npos ? kept : kept.substr(lf + 1);
}

bool isControl(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane::fuzz::require;
  if (size < 2) return 0;
  // The first two bytes: the limits, small so that they fall inside the text.
  const std::size_t characters = data[0] % 64;
  const std::size_t bytes = data[1] % 128;
  const std::string_view raw = orvane::fuzz::textOf(data + 2, size - 2);

  const std::string logged = orvane::loggedText(raw, characters, (data[0] & 0x80) != 0);
  require(orvane::platform::isValidUtf8(logged), "an escaped text is UTF-8");
  const std::u32string decoded = [&] {
    std::u32string out;
    for (std::size_t i = 0; i < logged.size();) {
      const auto lead = static_cast<unsigned char>(logged[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
      for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(logged[i + k]) & 0x3F);
      out += c;
      i += length;
    }
    return out;
  }();
  bool escaping = false;
  for (const char32_t c : decoded) {
    require(!isControl(c), "an escaped text holds no control character");
    if ((data[0] & 0x80) != 0 && c == U'"') require(escaping, "a quote in a quoted text is escaped");
    escaping = c == U'\\' && !escaping;
  }

  const std::string text = orvane::platform::repairUtf8(raw);
  const std::string_view kept = orvane::keptTechnicalLogText(text, characters, bytes);
  require(kept.data() + kept.size() == text.data() + text.size(), "the kept text is the file's tail");
  require(kept.size() <= bytes, "the kept text fits the byte limit");
  require(std::string(kept) == plainKept(text, characters, bytes), "the cut is where the plain definition puts it");
  return 0;
}

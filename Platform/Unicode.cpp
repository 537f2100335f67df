/*
 * Validates, repairs, measures, cuts, escapes and case-maps UTF-8 with ICU. Most routines skip
 * ASCII runs in bulk through asciiPrefixLength and decode only the non-ASCII rest with U8_NEXT.
 * Character counts and boundaries are extended grapheme clusters taken from one ICU character
 * break iterator per thread, which CharacterBreaks binds to each text in place through a UText.
 * When that iterator cannot be opened, every routine falls back to code points. loggedText,
 * capitalizedWords and uppercased first pass their input through repairUtf8, so the code after it
 * only sees well-formed UTF-8.
 */
#include "Platform/Unicode.h"

#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvane::platform {
namespace {

// Unsigned bytes, so comparisons with 0x80 and ICU's macros see values 0 to 255 rather than
// negative chars.
const std::uint8_t* bytesOf(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Length of the leading run of ASCII bytes, eight bytes at a time.
std::size_t asciiPrefixLength(std::string_view s, std::size_t from = 0) {
  const std::uint8_t* p = bytesOf(s);
  const std::size_t n = s.size();
  std::size_t i = from;
  // A byte is non-ASCII exactly when its top bit is set, so this mask tests eight bytes in one
  // AND.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  // memcpy reads eight bytes at any alignment; byte order does not matter because only whether any
  // high bit is set is asked.
  const auto word = [p](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  // Four words are tested per step; on a hit the narrower loops find the exact byte. Example: n =
  // 40 with byte 20 non-ASCII: this loop stops at 0, the next at 16, the byte loop at 20.
  for (; i + 32 <= n; i += 32) {
    if ((word(i) | word(i + 8) | word(i + 16) | word(i + 24)) & kHighBits) break;
  }
  for (; i + 8 <= n; i += 8) {
    if (word(i) & kHighBits) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  // n when all of [from, n) is ASCII; `from` itself when the byte there is not.
  return i;
}

// Counts each CR directly followed by LF: "\r\r\n" gives 1, a trailing lone "\r" gives 0. Each
// such pair is one character spanning two code points.
std::size_t countCrLf(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = s.find('\r'); i != std::string_view::npos; i = s.find('\r', i + 1)) {
    if (i + 1 < s.size() && s[i + 1] == '\n') ++count;
  }
  return count;
}

// Such text has one character per byte, since without CR no two ASCII code points join, so callers
// can answer by arithmetic.
bool isAsciiWithoutCr(std::string_view s) {
  return asciiPrefixLength(s) == s.size() && s.find('\r') == std::string_view::npos;
}

// A code point whose Grapheme_Cluster_Break value is Other, Control, CR or LF. Between two such
// code points the only rule that joins is CR x LF: Hangul syllables, Extend, ZWJ, SpacingMark,
// Prepend and Regional_Indicator, which every other joining rule needs on one side, are all
// absent. A text made only of them therefore has one character per code point, less one for
// each CR LF pair.
bool isStandalone(UChar32 c) {
  // Every ASCII code point is Other, Control, CR or LF, so no lookup is needed.
  if (c < 0x80) return true;
  // Text repeats the same few non-ASCII characters: remember recent answers per thread.
  struct Entry {
    UChar32 codePoint = 0;  // ASCII never gets here, so 0 marks an empty entry
    bool standalone = false;
  };
  // A 64-entry table indexed by code point modulo 64; a collision simply overwrites the older
  // answer. Being per thread, it needs no locking.
  thread_local std::array<Entry, 64> recent{};
  Entry& entry = recent[static_cast<std::size_t>(c) % recent.size()];
  if (entry.codePoint != c) {
    const int gcb = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    // CR and LF are ASCII and were answered above, so only Other and Control remain to accept.
    entry = {c, gcb == U_GCB_OTHER || gcb == U_GCB_CONTROL};
  }
  return entry.standalone;
}

// Lets the unique_ptr close the iterator with ubrk_close when its thread ends.
struct BreakIteratorCloser {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

// Opening a break iterator loads the rules; keep one per thread and rebind it to each text.
UBreakIterator* threadCharacterIterator() {
  // The lambda runs once per thread; a failure leaves null stored for the rest of that thread, so
  // its callers always take their fallback.
  thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      ubrk_close(it);
      it = nullptr;
    }
    return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(it);
  }();
  return iterator.get();
}

// The thread's character break iterator over UTF-8 text, read in place without conversion.
class CharacterBreaks {
 public:
  // The UText reads the caller's bytes in place, so the view must outlive this object. Binding
  // replaces the text of the one shared thread iterator, so a later CharacterBreaks on the same
  // thread takes it from an earlier one still alive.
  explicit CharacterBreaks(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(&text_, utf8.data(), static_cast<std::int64_t>(utf8.size()), &status);
    UBreakIterator* it = threadCharacterIterator();
    if (U_SUCCESS(status) && it != nullptr) {
      ubrk_setUText(it, &text_, &status);
      if (U_SUCCESS(status)) iterator_ = it;
    }
  }
  // The iterator stays bound to the closed text; each new CharacterBreaks rebinds it before any
  // reading.
  ~CharacterBreaks() { utext_close(&text_); }
  // A copy would close the same UText twice.
  CharacterBreaks(const CharacterBreaks&) = delete;
  CharacterBreaks& operator=(const CharacterBreaks&) = delete;

  // nullptr when ICU could not be set up; callers then fall back to code points.
  UBreakIterator* get() const { return iterator_; }

 private:
  // UTEXT_INITIALIZER lets utext_openUTF8 fill this member in place rather than allocate a UText.
  UText text_ = UTEXT_INITIALIZER;
  UBreakIterator* iterator_ = nullptr;
};

std::size_t codePointCount(std::string_view utf8) {
  std::size_t count = 0;
  // Counts bytes that are not continuation bytes (10xxxxxx): "é" (C3 A9) counts 1.
  for (unsigned char b : utf8) count += (b & 0xC0) != 0x80;
  return count;
}

std::size_t icuCharacterCount(std::string_view utf8) {
  CharacterBreaks breaks(utf8);
  UBreakIterator* it = breaks.get();
  // The fallback counts code points less CR LF pairs, the same rule characterCount uses for
  // standalone text.
  if (it == nullptr) return codePointCount(utf8) - countCrLf(utf8);
  std::size_t count = 0;
  ubrk_first(it);
  while (ubrk_next(it) != UBRK_DONE) ++count;
  return count;
}

}  // namespace

bool isAscii(std::string_view bytes) {
  return asciiPrefixLength(bytes) == bytes.size();
}

bool isValidUtf8(std::string_view bytes) {
  const std::uint8_t* p = bytesOf(bytes);
  const std::size_t n = bytes.size();
  std::size_t i = asciiPrefixLength(bytes);
  while (i < n) {
    if (p[i] < 0x80) {
      i = asciiPrefixLength(bytes, i);
      continue;
    }
    UChar32 c;
    // U8_NEXT moves i past the sequence and sets c negative when it is ill-formed.
    U8_NEXT(p, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes for U+0080 to U+07FF; U+20AC takes the next branch and becomes E2 82 AC.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// runStart marks the first byte not yet copied: each ill-formed sequence flushes the pending run,
// adds one U+FFFD and moves runStart past the bytes U8_NEXT consumed. "a\xFFb" gives "a", U+FFFD,
// then "b" in the final append.
std::string repairUtf8(std::string_view bytes) {
  const std::uint8_t* p = bytesOf(bytes);
  const std::size_t n = bytes.size();
  std::string out;
  // Room for a few replacements, each three bytes standing for at least one.
  out.reserve(n + 8);
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      i = asciiPrefixLength(bytes, i);
      continue;
    }
    const std::size_t start = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) {
      out.append(bytes.substr(runStart, start - runStart));
      out.append("\xEF\xBF\xBD");
      runStart = i;
    }
  }
  out.append(bytes.substr(runStart));
  return out;
}

// While every non-ASCII code point is standalone, counts code points and subtracts CR LF pairs
// ("naïve" gives 5); the first ill-formed or joining one, such as U+0301, restarts the whole count
// with the break iterator.
std::size_t characterCount(std::string_view utf8) {
  const std::uint8_t* p = bytesOf(utf8);
  const std::size_t n = utf8.size();
  std::size_t i = asciiPrefixLength(utf8);
  std::size_t codePoints = i;
  while (i < n) {
    if (p[i] < 0x80) {
      const std::size_t end = asciiPrefixLength(utf8, i);
      codePoints += end - i;
      i = end;
      continue;
    }
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0 || !isStandalone(c)) return icuCharacterCount(utf8);
    ++codePoints;
  }
  return codePoints - countCrLf(utf8);
}

std::size_t offsetOfLastCharacters(std::string_view utf8, std::size_t count) {
  // Zero characters begin at the text's end.
  if (count == 0) return utf8.size();
  // One byte per character: size 10 and count 3 give 7; a count of at least the size gives 0.
  if (isAsciiWithoutCr(utf8)) return utf8.size() > count ? utf8.size() - count : 0;
  CharacterBreaks breaks(utf8);
  UBreakIterator* it = breaks.get();
  if (it == nullptr) {
    // Without ICU, count code points.
    std::size_t i = utf8.size();
    // Steps back over bytes, counting each lead byte; stops on the count-th lead byte from the
    // end, or at 0.
    while (i > 0 && count > 0) {
      --i;
      if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) --count;
    }
    return i;
  }
  // ubrk_last places the iterator at the end; running out of previous boundaries before `count`
  // means fewer characters, hence 0.
  std::int32_t offset = ubrk_last(it);
  for (std::size_t k = 0; k < count; ++k) {
    const std::int32_t previous = ubrk_previous(it);
    if (previous == UBRK_DONE) return 0;
    offset = previous;
  }
  return static_cast<std::size_t>(offset);
}

std::size_t characterBoundaryAtOrAfter(std::string_view utf8, std::size_t offset) {
  // Offset 0 and the end are always boundaries; offsets past the end clamp to the size.
  if (offset == 0 || offset >= utf8.size()) return std::min(offset, utf8.size());
  // Between two ASCII code points the only rule that joins is CR x LF. Before any other code
  // point an ASCII one may be joined (a Prepend such as U+0600 takes the letter after it), so
  // that case goes to the break iterator.
  const auto at = static_cast<unsigned char>(utf8[offset]);
  const auto before = static_cast<unsigned char>(utf8[offset - 1]);
  // Example: "\r\n" at offset 1 falls through to the iterator, which answers 2.
  if (at < 0x80 && before < 0x80 && !(at == '\n' && before == '\r')) return offset;
  CharacterBreaks breaks(utf8);
  UBreakIterator* it = breaks.get();
  if (it == nullptr) {
    // Without ICU, code points.
    while (offset < utf8.size() && (static_cast<unsigned char>(utf8[offset]) & 0xC0) == 0x80) ++offset;
    return offset;
  }
  // ubrk_following answers the first boundary strictly after offset - 1, that is at or after
  // offset.
  const std::int32_t next = ubrk_following(it, static_cast<std::int32_t>(offset) - 1);
  return next == UBRK_DONE ? utf8.size() : static_cast<std::size_t>(next);
}

std::string_view firstCharacters(std::string_view utf8, std::size_t count) {
  if (count == 0) return utf8.substr(0, 0);
  // substr clamps a count larger than the text to its whole length.
  if (isAsciiWithoutCr(utf8)) return utf8.substr(0, count);
  CharacterBreaks breaks(utf8);
  UBreakIterator* it = breaks.get();
  if (it == nullptr) {
    std::size_t i = 0;
    for (; i < utf8.size(); ++i) {
      // count-- == 0 breaks on the lead byte after `count` code points: "aéb" with count 2 stops
      // at byte 3, giving "aé".
      if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && count-- == 0) break;
    }
    return utf8.substr(0, i);
  }
  std::int32_t offset = ubrk_first(it);
  // Stopping at UBRK_DONE leaves offset at the last boundary, the text's end.
  for (std::size_t k = 0; k < count; ++k) {
    const std::int32_t next = ubrk_next(it);
    if (next == UBRK_DONE) break;
    offset = next;
  }
  return utf8.substr(0, static_cast<std::size_t>(offset));
}

std::string quotedPrefix(std::string_view utf8, std::size_t count) {
  // The byte ceiling first, at a code point's start: a run of combining marks is one character
  // of any length.
  std::string_view head = utf8;
  // Compared against size / 4 so count * 4 cannot overflow: count 10 over 100 bytes gives a
  // ceiling of 40.
  const std::size_t ceiling = count > utf8.size() / 4 ? utf8.size() : count * 4;
  if (head.size() > ceiling) {
    // Backs off from the ceiling to a lead byte so no code point is split before characters are
    // counted.
    std::size_t end = ceiling;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    head = utf8.substr(0, end);
  }
  head = firstCharacters(head, count);
  // Only an unshortened text goes without "…"; a cut by the ceiling or by the count adds it.
  if (head.size() == utf8.size()) return std::string(utf8);
  return std::string(head) + "\u2026";
}

namespace {

bool isControl(UChar32 c) {
  // C0 controls, DEL, C1 controls and U+2028/U+2029, each able to break or disguise a log line.
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string loggedText(std::string_view text, std::size_t characters, bool quoted) {
  // Repair comes first so the decoding below never meets a negative code point.
  const std::string valid = repairUtf8(text);
  const std::string_view kept = firstCharacters(valid, characters);
  const std::uint8_t* p = bytesOf(kept);
  const std::size_t length = kept.size();
  std::string out;
  out.reserve(length + 8);
  std::size_t i = 0;
  while (i < length) {
    const std::size_t start = i;
    UChar32 c = 0;
    U8_NEXT(p, i, length, c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"' && quoted) {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (isControl(c)) {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, c < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    } else {
      // Other code points are copied as their original bytes.
      out.append(kept.substr(start, i - start));
    }
  }
  // Compared with the repaired text, not the input, since repair can change the length.
  if (kept.size() < valid.size()) out += "\u2026";
  return out;
}

// Returns a view into the input; all-white text gives an empty view at its end.
std::string_view trimmedWhitespace(std::string_view utf8) {
  const std::uint8_t* p = bytesOf(utf8);
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t begin = 0;
  while (begin < length) {
    std::int32_t next = begin;
    UChar32 c = 0;
    U8_NEXT(p, next, length, c);
    if (!u_isUWhiteSpace(c)) break;
    begin = next;
  }
  std::int32_t end = length;
  while (end > begin) {
    // Back to the lead byte of the last character, then read it forwards.
    std::int32_t start = end - 1;
    while (start > begin && U8_IS_TRAIL(p[start])) --start;
    std::int32_t next = start;
    UChar32 c = 0;
    // Decoding is bounded by `end`, so it reads only the last code point not yet trimmed.
    U8_NEXT(p, next, end, c);
    if (!u_isUWhiteSpace(c)) break;
    end = start;
  }
  return utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::string capitalizedWords(std::string_view utf8) {
  const std::string text = repairUtf8(utf8);
  const auto* bytes = bytesOf(text);
  const auto length = static_cast<std::int32_t>(text.size());
  std::string out;
  out.reserve(text.size());
  bool atWordStart = true;
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // ASCII white space plus NEL, U+2028 and U+2029; a no-break space is not a separator.
    const bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C ||
                           c == 0x85 || c == 0x2028 || c == 0x2029;
    UChar32 mapped = c;
    // u_totitle and u_tolower map one code point to one, unlike the full mapping in uppercased.
    if (!separator) mapped = atWordStart ? u_totitle(c) : u_tolower(c);
    // Set after mapping, so the code point after a separator starts a word and runs of separators
    // keep this true.
    atWordStart = separator;
    std::array<std::uint8_t, U8_MAX_LENGTH> encoded{};
    std::int32_t n = 0;
    UBool failed = false;
    // U8_MAX_LENGTH bytes hold any single code point; one that cannot be encoded is left out.
    U8_APPEND(encoded.data(), n, U8_MAX_LENGTH, mapped, failed);
    if (failed) continue;
    out.append(reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(n));
  }
  return out;
}

std::string uppercased(std::string_view utf8) {
  const std::string text = repairUtf8(utf8);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale "" keeps the mapping independent of any locale; the unique_ptr closes the map
  // on every return.
  const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status),
                                                                  &ucasemap_close);
  if (U_FAILURE(status)) return text;
  const auto length = static_cast<std::int32_t>(text.size());
  // The first attempt uses the input's size; full mapping may lengthen text ("ŉ", two bytes,
  // becomes "ʼN", three), and the overflow reports the exact length for the second attempt.
  std::string out(text.size(), '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    const std::int32_t needed =
        ucasemap_utf8ToUpper(map.get(), out.data(), static_cast<std::int32_t>(out.size()), text.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(needed), '\0');
      continue;
    }
    // Any other failure returns the repaired input unchanged.
    if (U_FAILURE(status)) return text;
    out.resize(static_cast<std::size_t>(needed));
    return out;
  }
  return text;
}

}  // namespace orvane::platform

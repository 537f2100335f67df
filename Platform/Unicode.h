#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::platform {

// True when every byte is below 0x80 (ASCII is also valid UTF-8).
bool isAscii(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// Appends the UTF-8 encoding of a code point (one that is not a surrogate, up to U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes leniently: every ill-formed sequence becomes U+FFFD (one per maximal subpart, as
// Unicode recommends). Valid input comes back unchanged.
std::string repairUtf8(std::string_view bytes);

// Valid UTF-8 without the white space and line breaks (the Unicode White_Space characters) at
// either end.
std::string_view trimmedWhitespace(std::string_view utf8);

// Number of user-perceived characters (extended grapheme clusters) in valid UTF-8.
std::size_t characterCount(std::string_view utf8);

// The byte offset at which the last `count` user-perceived characters of valid UTF-8 begin
// (0 when the text holds fewer).
std::size_t offsetOfLastCharacters(std::string_view utf8, std::size_t count);

// The first offset at or after `offset` where a user-perceived character of valid UTF-8 begins
// (the text's size when none does).
std::size_t characterBoundaryAtOrAfter(std::string_view utf8, std::size_t offset);

// The first `count` user-perceived characters of valid UTF-8 (all of it when shorter).
std::string_view firstCharacters(std::string_view utf8, std::size_t count);

// Valid UTF-8 as a message may quote it: at most `count` user-perceived characters and never
// more than four bytes per character, followed by "…" when anything was left out. For texts
// from outside (a server's answer), which may be of any length.
std::string quotedPrefix(std::string_view utf8, std::size_t count);

// A text from outside the program (another program's name or window class, a display's name,
// a server's reply) as a log line may hold it: valid UTF-8, the backslash and every control
// character escaped ("\\", "\n", "\r", "\t", "\xHH", "\uHHHH"; also U+2028 and U+2029)
// and, with `quoted`, the double quote as "\"", so that it can neither start a line of its own
// nor hide the time stamp of its line. Cut after `characters` user-perceived characters with
// "…" appended. Ill-formed UTF-8 is repaired first.
std::string loggedText(std::string_view text, std::size_t characters, bool quoted = false);

// Every word with its first letter in title case and the rest in lower case ("BetterDummy app"
// gives "Betterdummy App"); words are separated by spaces, tabs and line breaks. Ill-formed
// UTF-8 is repaired first.
std::string capitalizedWords(std::string_view utf8);

// Upper case by Unicode's full case mapping, independent of any locale ("ß" gives "SS").
// Ill-formed UTF-8 is repaired first.
std::string uppercased(std::string_view utf8);

}  // namespace orvane::platform

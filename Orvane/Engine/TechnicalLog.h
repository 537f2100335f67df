#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Orvane/Engine/Describe.h"
#include "Platform/Files.h"
#include "Platform/Time.h"
#include "Platform/Unicode.h"

namespace orvane {

// The plain UTF-8 text file in which the engine and the shell write what they do, for users to
// send when something fails. Every line starts with a timestamp; the file is cut from the front
// when it grows past a size limit.
//
// Appends and whole-file reads run one at a time under a single process-wide lock, so they never
// interleave and a read never sees half an append. The file service and clock of the
// environment run under that lock: nothing they call may write to this log.

// The services the log uses. With none installed, writes are dropped and reads are empty.
struct TechnicalLogEnvironment {
  platform::FileSystem* files = nullptr;
  const platform::Clock* clock = nullptr;
};

// Installed once by the composition root before anything logs; the services must outlive every
// later log call.
void setTechnicalLogEnvironment(TechnicalLogEnvironment environment);
TechnicalLogEnvironment technicalLogEnvironment();

// Installs an environment for its lifetime and then puts back the one it replaced.
class ScopedTechnicalLogEnvironment {
 public:
  explicit ScopedTechnicalLogEnvironment(TechnicalLogEnvironment environment);
  ~ScopedTechnicalLogEnvironment();
  ScopedTechnicalLogEnvironment(const ScopedTechnicalLogEnvironment&) = delete;
  ScopedTechnicalLogEnvironment& operator=(const ScopedTechnicalLogEnvironment&) = delete;

 private:
  TechnicalLogEnvironment previous_;
};

// A file of this many bytes or more after an append is cut ...
inline constexpr std::uint64_t kTechnicalLogTrimBytes = 180001;
// ... to at most this many user-perceived characters, and at most this many bytes, from the
// first line start among them. The byte cap keeps a log of multi-byte text below the trigger
// after a cut (176000 characters of it would be larger), so that it is not rewritten at every
// append; an ASCII log is cut exactly where the character limit alone would cut it.
inline constexpr std::size_t kTechnicalLogKeptCharacters = 176000;
inline constexpr std::size_t kTechnicalLogKeptBytes = 176000;

// Splits the text at every "\n" and appends each part as a line under one timestamp taken now:
// "<timestamp> <part>", or "<timestamp> ERROR <part>" for errors. Returns once the text is in
// the file; failures are silent.
void writeTechnicalLines(std::string_view text, bool isError);

// The items' descriptions (see appendDescription) joined with the separator, written as lines.
template <class... Items>
void technicalLogSeparated(std::string_view separator, const Items&... items) {
  writeTechnicalLines(describeJoined(separator, items...), false);
}

template <class... Items>
void technicalLogErrorSeparated(std::string_view separator, const Items&... items) {
  writeTechnicalLines(describeJoined(separator, items...), true);
}

// technicalLog("enable", 2, "screens", true) writes "<timestamp> enable 2 screens true".
template <class... Items>
void technicalLog(const Items&... items) {
  technicalLogSeparated(" ", items...);
}

template <class... Items>
void technicalLogError(const Items&... items) {
  technicalLogErrorSeparated(" ", items...);
}

// Appends the text as it is to the file (creating its folder and the file when missing), then
// trims. Text that is not valid UTF-8 is written with U+FFFD in place of its bad bytes. A write
// cut short (a full disk) is taken back, so that the file holds whole lines only. The file is
// the user's alone (mode 0600, in a folder of mode 0700): made so, kept so by the trims; the open
// file is tightened at every append when it is not (by its descriptor, never by a path that may
// lead elsewhere by then), its folder at the first append of the process and whenever the file
// is made anew, until that works.
void appendToTechnicalLog(std::string_view text);

// When the open log file holds kTechnicalLogTrimBytes or more, replaces it with a marker line
// "<timestamp> --- earlier log trimmed ---" and the text that keptTechnicalLogText keeps. The
// new content goes to a temporary file (mode 0600) renamed over `path`, so any failure leaves
// the old file as it was. Bytes that are not UTF-8 count as U+FFFD. Takes the log lock.
void trimTechnicalLog(platform::File& file, const std::filesystem::path& path);

// What a trim keeps of valid UTF-8: the last `characters` user-perceived characters, fewer
// when they hold more than `bytes` bytes (then from the first character that starts within the
// last `bytes`), less everything up to and including their first "\n" (a tail without "\n"
// stays whole).
std::string_view keptTechnicalLogText(std::string_view utf8,
                                      std::size_t characters = kTechnicalLogKeptCharacters,
                                      std::size_t bytes = kTechnicalLogKeptBytes);

// Texts from outside the program reach a line through platform::loggedText (escaped, so that
// none can start a line of its own or hide its line's time stamp).
using platform::loggedText;

// A name from outside the program (a display's or colour profile's name, another program's
// name, bundle identifier or window class, a system fact) as a line holds it: loggedText cut at
// a length no real name reaches. `quoted` where the line puts the name in double quotes.
inline constexpr std::size_t kLoggedNameCharacters = 128;
std::string loggedName(std::string_view name, bool quoted = false);

// The whole file, bad bytes as U+FFFD; empty when it is missing or cannot be read.
std::string readTechnicalLog();

// <application support>/Orvane/orvane-technical.log, or the same below the temporary folder
// when there is no application-support folder; asked anew at each call. Empty with no
// environment.
std::filesystem::path technicalLogURL();

// The environment clock's local time as "yyyy-MM-dd HH:mm:ss.SSS" (milliseconds truncated).
std::string logTimestamp();

}  // namespace orvane

#include "Orvane/Engine/TechnicalLog.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "Platform/Unicode.h"

namespace orvane {
namespace {

constexpr std::string_view kFolderName = "Orvane";
constexpr std::string_view kFileName = "orvane-technical.log";
constexpr std::string_view kTrimMarker = " --- earlier log trimmed ---\n";
constexpr std::size_t kTimestampLength = 23;  // yyyy-MM-dd HH:mm:ss.SSS
// How much of a file past the trigger a trim reads, from its end.
constexpr std::uint64_t kTrimReadBytes = std::uint64_t{1} << 20;
// The log tells what runs on the machine and the displays' facts: the user's alone.
constexpr auto kPrivateFile = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
constexpr auto kPrivateFolder = std::filesystem::perms::owner_all;

std::mutex& environmentMutex() {
  static std::mutex mutex;
  return mutex;
}

TechnicalLogEnvironment& installedEnvironment() {
  static TechnicalLogEnvironment environment;
  return environment;
}

// The one lock every append and whole-file read holds: they never interleave.
std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}

void putDigits(char* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Writes exactly kTimestampLength characters.
void formatTimestamp(const platform::Clock* clock, char* out) {
  platform::LocalTime t;
  if (clock != nullptr) t = clock->localTime(clock->now());
  putDigits(out, std::clamp(t.year, 0, 9999), 4);
  out[4] = '-';
  putDigits(out + 5, t.month, 2);
  out[7] = '-';
  putDigits(out + 8, t.day, 2);
  out[10] = ' ';
  putDigits(out + 11, t.hour, 2);
  out[13] = ':';
  putDigits(out + 14, t.minute, 2);
  out[16] = ':';
  putDigits(out + 17, t.second, 2);
  out[19] = '.';
  putDigits(out + 20, t.millisecond, 3);
}

std::filesystem::path logLocation(const platform::FileSystem& files) {
  auto base = files.applicationSupportDirectory();
  if (!base) base = files.temporaryDirectory();
  // Joined as text: every path operator/ parses the whole path again.
  std::string location = base->native();
  if (!location.empty() && location.back() != '/') location += '/';
  location += kFolderName;
  location += '/';
  location += kFileName;
  return std::filesystem::path(std::move(location));
}

// The trim itself, with the log lock held. `knownSize` spares a seek when the caller just
// wrote the end of the file.
void trimLocked(const TechnicalLogEnvironment& env, platform::File& file, const std::filesystem::path& path,
                std::optional<std::uint64_t> knownSize) {
  const auto size = knownSize ? knownSize : file.seekToEnd();
  if (!size || *size < kTechnicalLogTrimBytes) return;
  // What is kept lies in the last kTechnicalLogKeptBytes: a file that something else made far
  // larger is read from well before them only, not whole.
  if (!file.seek(*size > kTrimReadBytes ? *size - kTrimReadBytes : 0)) return;
  auto bytes = file.readToEnd();
  if (!bytes) return;
  if (!platform::isAscii(*bytes) && !platform::isValidUtf8(*bytes)) *bytes = platform::repairUtf8(*bytes);

  const std::string_view text = *bytes;
  const std::string_view kept = keptTechnicalLogText(text);
  const std::size_t keptOffset = text.size() - kept.size();
  const std::size_t markerLength = kTimestampLength + kTrimMarker.size();
  std::string rebuilt;
  std::string_view content;
  if (keptOffset >= markerLength) {
    // The dropped text leaves room for the marker line in the buffer itself: no second copy.
    char* marker = bytes->data() + (keptOffset - markerLength);
    formatTimestamp(env.clock, marker);
    std::memcpy(marker + kTimestampLength, kTrimMarker.data(), kTrimMarker.size());
    content = std::string_view(marker, markerLength + kept.size());
  } else {
    rebuilt.resize(kTimestampLength);
    formatTimestamp(env.clock, rebuilt.data());
    rebuilt += kTrimMarker;
    rebuilt += kept;
    content = rebuilt;
  }
  env.files->replaceAtomically(path, content, kPrivateFile);
}

// The log's folder as this process last made it private (with the log lock held): a folder an
// earlier version left readable by everyone is tightened at the first append, and again whenever
// the log is made anew. Only a tightening that worked is remembered.
std::filesystem::path& privateFolder() {
  static std::filesystem::path folder;
  return folder;
}

void makePrivate(platform::FileSystem& files, platform::File& file, const std::filesystem::path& path,
                 bool made) {
  // The open file itself, at every append (no more than a look when it is private already):
  // however it came to be, and whatever its path leads to by now.
  file.setPermissions(kPrivateFile);
  const std::filesystem::path folder = path.parent_path();
  if (!made && privateFolder().native() == folder.native()) return;
  if (files.setPermissions(folder, kPrivateFolder)) {
    privateFolder() = folder;
  } else {
    privateFolder().clear();
  }
}

void appendLocked(const TechnicalLogEnvironment& env, std::string_view text) {
  platform::FileSystem& files = *env.files;
  const std::filesystem::path path = logLocation(files);
  // Open first: the folder and the file exist on every append but the first. A file that
  // exists and still does not open ends the append, as it would with the folder made first.
  auto file = files.openReadWrite(path);
  bool made = false;
  if (!file) {
    if (!files.createDirectories(path.parent_path())) return;
    if (files.exists(path) || !files.createEmptyFile(path, kPrivateFile)) return;
    // A folder made anew (with the umask's mode) is made private again.
    made = true;
    file = files.openReadWrite(path);
    if (!file) return;
  }
  makePrivate(files, *file, path, made);
  const auto end = file->seekToEnd();
  if (!end) {
    file->close();
    return;
  }
  if (!file->write(text)) {
    // Part of the text may have gone in before the disk filled up: take it back, or its cut
    // line would run into the next one.
    file->truncate(*end);
    file->close();
    return;
  }
  trimLocked(env, *file, path, *end + text.size());
  file->close();
}

void append(const TechnicalLogEnvironment& env, std::string_view text) {
  if (env.files == nullptr) return;
  std::string repaired;
  if (!platform::isValidUtf8(text)) {
    repaired = platform::repairUtf8(text);
    text = repaired;
  }
  std::lock_guard lock(logMutex());
  appendLocked(env, text);
}

}  // namespace

void setTechnicalLogEnvironment(TechnicalLogEnvironment environment) {
  std::lock_guard lock(environmentMutex());
  installedEnvironment() = environment;
}

TechnicalLogEnvironment technicalLogEnvironment() {
  std::lock_guard lock(environmentMutex());
  return installedEnvironment();
}

ScopedTechnicalLogEnvironment::ScopedTechnicalLogEnvironment(TechnicalLogEnvironment environment)
    : previous_(technicalLogEnvironment()) {
  setTechnicalLogEnvironment(environment);
}

ScopedTechnicalLogEnvironment::~ScopedTechnicalLogEnvironment() {
  setTechnicalLogEnvironment(previous_);
}

void writeTechnicalLines(std::string_view text, bool isError) {
  const TechnicalLogEnvironment env = technicalLogEnvironment();
  if (env.files == nullptr) return;
  // One timestamp for every line, taken before waiting for the lock.
  char prefix[kTimestampLength + 7];
  formatTimestamp(env.clock, prefix);
  std::size_t prefixLength = kTimestampLength;
  prefix[prefixLength++] = ' ';
  if (isError) {
    std::memcpy(prefix + prefixLength, "ERROR ", 6);
    prefixLength += 6;
  }
  const std::string_view linePrefix(prefix, prefixLength);

  const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  std::string lines;
  lines.reserve(text.size() + lineCount * (prefixLength + 1));
  std::size_t start = 0;
  for (;;) {
    const std::size_t newline = text.find('\n', start);
    lines += linePrefix;
    lines += text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    lines += '\n';
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  append(env, lines);
}

void appendToTechnicalLog(std::string_view text) {
  append(technicalLogEnvironment(), text);
}

void trimTechnicalLog(platform::File& file, const std::filesystem::path& path) {
  const TechnicalLogEnvironment env = technicalLogEnvironment();
  if (env.files == nullptr) return;
  std::lock_guard lock(logMutex());
  trimLocked(env, file, path, std::nullopt);
}

namespace {

// The last `characters` user-perceived characters of valid UTF-8, from their first line start.
std::string_view keptCharacters(std::string_view utf8, std::size_t characters) {
  // ASCII without CR: one character per byte.
  if (platform::isAscii(utf8) && utf8.find('\r') == std::string_view::npos) {
    const std::size_t cut = utf8.size() > characters ? utf8.size() - characters : 0;
    const std::size_t lf = utf8.find('\n', cut);
    return lf == std::string_view::npos ? utf8.substr(cut) : utf8.substr(lf + 1);
  }
  // A LF ends a character on both sides (only CR LF joins, within one line), so lines can be
  // counted one at a time from the end, ASCII ones by their bytes, until the limit falls inside
  // one of them. The kept text then starts after the first LF at or after that point.
  std::vector<std::size_t> lineStarts{0};
  for (std::size_t lf = utf8.find('\n'); lf != std::string_view::npos; lf = utf8.find('\n', lf + 1)) {
    if (lf + 1 < utf8.size()) lineStarts.push_back(lf + 1);
  }
  std::size_t remaining = characters;
  std::size_t end = utf8.size();
  std::size_t cut = 0;
  for (auto start = lineStarts.rbegin(); start != lineStarts.rend(); ++start) {
    const std::string_view line = utf8.substr(*start, end - *start);
    const std::size_t count = platform::characterCount(line);
    if (count > remaining) {
      // The limit falls after the line's start: its LF is the first one kept. Only a last line
      // without LF needs the exact offset, and then stays whole from there.
      if (line.back() == '\n') return utf8.substr(end);
      return utf8.substr(*start + platform::offsetOfLastCharacters(line, remaining));
    }
    remaining -= count;
    end = *start;
    if (remaining == 0) {
      cut = *start;
      break;
    }
  }
  // The limit falls on a line start (or before the text): that line is still dropped.
  const std::size_t lf = utf8.find('\n', cut);
  return lf == std::string_view::npos ? utf8.substr(cut) : utf8.substr(lf + 1);
}

}  // namespace

std::string_view keptTechnicalLogText(std::string_view utf8, std::size_t characters, std::size_t bytes) {
  if (utf8.size() > bytes) {
    // The kept text starts with a whole character within the last `bytes`. A suffix that
    // starts on a character boundary splits into the same characters as the whole text does.
    utf8.remove_prefix(platform::characterBoundaryAtOrAfter(utf8, utf8.size() - bytes));
    // No more characters than bytes: the character limit cannot cut any further.
    if (utf8.size() <= characters) {
      const std::size_t lf = utf8.find('\n');
      return lf == std::string_view::npos ? utf8 : utf8.substr(lf + 1);
    }
  }
  return keptCharacters(utf8, characters);
}

std::string loggedName(std::string_view name, bool quoted) {
  return loggedText(name, kLoggedNameCharacters, quoted);
}

std::string readTechnicalLog() {
  const TechnicalLogEnvironment env = technicalLogEnvironment();
  if (env.files == nullptr) return {};
  std::optional<std::string> bytes;
  {
    std::lock_guard lock(logMutex());
    bytes = env.files->readAll(logLocation(*env.files));
  }
  if (!bytes) return {};
  if (!platform::isValidUtf8(*bytes)) return platform::repairUtf8(*bytes);
  return std::move(*bytes);
}

std::filesystem::path technicalLogURL() {
  const TechnicalLogEnvironment env = technicalLogEnvironment();
  if (env.files == nullptr) return {};
  return logLocation(*env.files);
}

std::string logTimestamp() {
  std::string out(kTimestampLength, '\0');
  formatTimestamp(technicalLogEnvironment().clock, out.data());
  return out;
}

}  // namespace orvane

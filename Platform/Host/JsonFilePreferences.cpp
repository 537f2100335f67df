/*
 * Keeps each preference suite as one JSON object file, caching its decoded values and reloading
 * only when the file's stat stamp changes. Every write joins a queue; flushLocked takes an flock
 * on a separate lock file, rereads the file, applies the queue in order and replaces the file by
 * rename. When the lock is busy and a main loop is given, writes stay queued, reads replay them
 * over the cache, and retries are posted with doubling delays. At the end finishPendingWrites
 * keeps trying until the exit deadline, then drops and reports what is left.
 */
#include "Platform/Host/JsonFilePreferences.h"
#include "Platform/Host/XdgDirectories.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "Platform/BoundedJson.h"
#include "Platform/Host/LeftoverTemporaries.h"
#include "Platform/Host/PosixFileSystem.h"
#include <utility>
#include <vector>

namespace orvane::platform::host {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// A value plain JSON cannot hold is stored as a one-member object under one of these tags;
// decodeValue accepts no other object shape.
constexpr const char* kDataTag = "$data";
constexpr const char* kDoubleTag = "$double";

// Messages read "<what> <path>: <error text>", e.g. "cannot open /x/a.json: No such file or
// directory".
std::string systemError(std::string_view what, const fs::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " +
         std::error_code(err, std::generic_category()).message();
}

// Whole nanoseconds since the epoch; stamps and the racy-read check compare these.
std::int64_t nanos(const struct timespec& ts) {
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(ts.tv_nsec);
}

// The end whose deadline the pending writes wait for.
const ExitDeadline& endOf(const PreferenceWriting& writing) {
  return writing.exit != nullptr ? *writing.exit : ExitDeadline::process();
}

// The wall clock, as for the kernel's change times, so the racy check compares like with like.
std::int64_t wallClockNanos() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return nanos(ts);
}

// --- Base64 (RFC 4648, padded) ---------------------------------------------------------------

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes make four characters; a last group of one or two bytes is padded to four with '=',
// e.g. 4 bytes give 8 characters ending in "==".
std::string encodeBase64(const Bytes& bytes) {
  std::string out;
  // Exact output length: the byte count rounded up to a multiple of three, times four thirds.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += kBase64Alphabet[(n >> 6) & 63];
    out += kBase64Alphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    // One byte left gives two digits and "=="; two bytes give three digits and "=".
    out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Takes only the padded form: a length not a multiple of four, a character outside the alphabet,
// or '=' anywhere but the last one or two places of the final group gives nullopt; empty text
// gives no bytes.
std::optional<Bytes> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto sextet = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // Only the final group may carry padding.
    const bool last = i + 4 == text.size();
    int padding = 0;
    std::uint32_t n = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      if (c == '=' && last && j >= 2) {
        ++padding;
        // A padding place still shifts, so the real bits sit where they would in a full group.
        n <<= 6;
        continue;
      }
      const int v = sextet(c);
      if (v < 0 || padding > 0) return std::nullopt;  // a digit after padding is malformed
      n = (n << 6) | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    // Each '=' drops one byte from the end: one pad leaves two bytes, two pads leave one.
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

// --- Values <-> JSON ---------------------------------------------------------------------------

json encodeValue(const PrefValue& value) {
  if (auto* b = std::get_if<bool>(&value)) return *b;
  if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (auto* d = std::get_if<double>(&value)) {
    if (std::isfinite(*d)) return *d;
    // NaN and the infinities have no JSON number form, so they go out as text under the double
    // tag, e.g. +inf as {"$double": "inf"}.
    return json::object({{kDoubleTag, std::isnan(*d) ? "nan" : (*d > 0 ? "inf" : "-inf")}});
  }
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  // Whatever is none of the four kinds above is taken as Bytes and stored base64 under the data
  // tag.
  return json::object({{kDataTag, encodeBase64(std::get<Bytes>(value))}});
}

std::optional<PrefValue> decodeValue(const json& j) {
  switch (j.type()) {
    case json::value_t::boolean:
      return PrefValue{j.get<bool>()};
    // The parser gives non-negative integers as unsigned; those that fit int64 stay integers,
    // larger ones become doubles, e.g. 2^63 reads as 9.223372036854775808e18.
    case json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return PrefValue{static_cast<std::int64_t>(u)};
      }
      return PrefValue{static_cast<double>(u)};
    }
    case json::value_t::number_integer:
      return PrefValue{j.get<std::int64_t>()};
    case json::value_t::number_float:
      return PrefValue{j.get<double>()};
    case json::value_t::string:
      return PrefValue{j.get<std::string>()};
    case json::value_t::object: {
      // Only a one-member object with a string payload is a tagged value; any other object,
      // unknown tag or bad payload yields nothing, and readers skip that key.
      if (j.size() != 1) return std::nullopt;
      const auto member = j.begin();
      const std::string& tag = member.key();
      const json& payload = member.value();
      if (!payload.is_string()) return std::nullopt;
      const auto& text = payload.get_ref<const std::string&>();
      if (tag == kDataTag) {
        if (auto bytes = decodeBase64(text)) return PrefValue{std::move(*bytes)};
      } else if (tag == kDoubleTag) {
        if (text == "nan") return PrefValue{std::numeric_limits<double>::quiet_NaN()};
        if (text == "inf") return PrefValue{std::numeric_limits<double>::infinity()};
        if (text == "-inf") return PrefValue{-std::numeric_limits<double>::infinity()};
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// --- Files -------------------------------------------------------------------------------------

// Creates the folder and any missing parents with mode 0700.
std::optional<std::string> ensureFolder(const fs::path& folder) {
  // An empty folder path, as for a bare file name, needs nothing made.
  if (folder.empty()) return std::nullopt;
  struct stat st {};
  // Only when the folder is absent is the path walked from its first part, each missing level made
  // in turn.
  if (::stat(folder.c_str(), &st) != 0) {
    fs::path partial;
    for (const auto& part : folder) {
      partial /= part;
      // EEXIST is fine: that level is already there.
      if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
        // Some file systems (read-only ones) answer otherwise for a folder that exists.
        const int err = errno;
        struct stat existing {};
        if (::stat(partial.c_str(), &existing) != 0 || !S_ISDIR(existing.st_mode)) {
          return systemError("cannot create folder", partial, err);
        }
      }
    }
    // Stat again so the type check below sees the folder as it now is.
    if (::stat(folder.c_str(), &st) != 0) return systemError("cannot create folder", folder, errno);
  }
  // A file or other non-folder at the path is an error and is never replaced.
  if (!S_ISDIR(st.st_mode)) return "not a folder: " + folder.string();
  return std::nullopt;
}

// Writes `content` to a new file beside `path` and renames it over `path`: readers see the
// old file or the new one, never a part.
std::optional<std::string> writeAtomically(const fs::path& path, std::string_view content) {
  // mkostemp replaces the six X's with a unique suffix; the ".tmp." form is what
  // removeTemporariesUnderTheLock looks for.
  std::string name = path.string() + ".tmp.XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return systemError("cannot create temporary file for", path, errno);
  const fs::path temporary = name;
  // Every failure after creation removes the temporary; `open` says whether fd must still be
  // closed first.
  auto abandon = [&](std::string_view what, int err, bool open) {
    if (open) ::close(fd);
    ::unlink(temporary.c_str());
    return systemError(what, temporary, err);
  };
  // Owner-only access is set on the descriptor before any content goes in.
  if (::fchmod(fd, 0600) != 0) return abandon("cannot set permissions of", errno, true);
  std::size_t written = 0;
  // write may store fewer bytes than asked, so the loop resumes where it stopped, and an
  // interrupted call is retried.
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write", errno, true);
    }
    written += static_cast<std::size_t>(n);
  }
  // fsync before rename, so that after a crash the name does not point at content still unwritten.
  if (::fsync(fd) != 0) return abandon("cannot flush", errno, true);
  if (::close(fd) != 0) return abandon("cannot close", errno, false);
  // rename swaps the new file in within the same folder; when it fails, the old file is left
  // untouched.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    return systemError("cannot replace", path, err);
  }
  return std::nullopt;
}

// An exclusive flock on a lock file, held until destruction. The lock lives on its own file
// because the suite file is replaced by rename, which would leave a lock on it behind.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }

  // Without `wait`, a lock another process holds leaves busy() true and nothing locked.
  std::optional<std::string> acquire(const fs::path& path, bool wait) {
    // O_CREAT: whichever writer comes first makes the lock file.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return systemError("cannot open lock file", path, errno);
    // Blocking or not, a call interrupted by a signal is tried again.
    while (::flock(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK && !wait) {
        busy_ = true;
        return std::nullopt;
      }
      // Any other error leaves fd_ open; the destructor closes it.
      if (errno != EINTR) return systemError("cannot lock", path, errno);
    }
    return std::nullopt;
  }
  bool busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};

// Deletes the temporaries of writes that a crash cut short: "<file>.tmp.XXXXXX" beside the
// file. Only while holding the lock, so that no writer that follows the lock protocol is in the
// middle of one; when another process holds it, false and nothing is touched.
bool removeTemporariesUnderTheLock(const fs::path& file) {
  // Every writer makes the lock file before its temporary: without one there is nothing to do.
  const int fd = ::open((fs::path(file) += ".lock").c_str(), O_RDWR | O_CLOEXEC);
  // true tells refreshLocked the check is done and need not run again.
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    // false makes refreshLocked try again at its next reload.
    return false;
  }
  // Passes the file's folder and the "<name>.tmp." prefix that writeAtomically's temporaries
  // carry.
  host::removeLeftoverTemporaries(file.parent_path(), file.filename().native() + ".tmp.");
  ::close(fd);  // releases the lock
  return true;
}

}  // namespace

// What one read of the file found: its status, stat stamp, when it was read, the raw bytes and the
// parsed object.
struct JsonFilePreferences::ReadResult {
  // kMissing: no file; kOk: parsed as an object (an empty file too); kDamaged: not a JSON object;
  // kOversized: beyond kMaxFileBytes; kFailed: could not be opened, stat'ed or read.
  enum class Status { kMissing, kOk, kDamaged, kOversized, kFailed };
  Status status = Status::kMissing;
  Stamp stamp;
  std::int64_t readAtNanos = 0;
  std::string bytes;
  json object;
  std::string error;

  // Whether another version of the file could carry the same stamp: its change time is too
  // close to the moment it was read (timestamps are only as fine as the kernel's tick).
  bool racy() const {
    const auto window = std::chrono::duration_cast<std::chrono::nanoseconds>(kRacyWindow).count();
    // A file changed less than kRacyWindow before it was read counts as racy: a later write within
    // the same tick could leave an identical stamp, so such a cache is not trusted.
    return stamp.exists && stamp.ctimeNanos > readAtNanos - window;
  }
};

namespace {

// Device and inode tell a renamed-in file from the old one, since each write makes a new file;
// size and both times catch a rewrite in place.
template <class Stamp>
Stamp stampOf(const struct stat& st) {
  Stamp s;
  s.exists = true;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::int64_t>(st.st_size);
  s.mtimeNanos = nanos(st.st_mtim);
  s.ctimeNanos = nanos(st.st_ctim);
  return s;
}

}  // namespace

// Stamp and bytes come from the same descriptor, so both describe the same inode even if the path
// is replaced meanwhile.
JsonFilePreferences::ReadResult JsonFilePreferences::readFile(const fs::path& file) {
  using Status = ReadResult::Status;
  ReadResult r;
  // O_NONBLOCK: something other than a file at this path (a FIFO) must not hang the reader.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing file is no error: the status stays kMissing with an empty stamp.
    if (errno == ENOENT) return r;
    r.status = Status::kFailed;
    r.error = systemError("cannot open", file, errno);
    return r;
  }
  struct stat st {};
  // Anything but a regular file is refused before a byte is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.status = Status::kFailed;
    r.error = S_ISREG(st.st_mode) ? systemError("cannot stat", file, errno) : "not a file: " + file.string();
    ::close(fd);
    return r;
  }
  r.stamp = stampOf<Stamp>(st);
  // Taken after fstat, so a change time close to this moment marks the read as racy.
  r.readAtNanos = wallClockNanos();
  // Every oversized return leaves an empty object and no bytes: readers see an empty suite, and a
  // flush moves the file aside instead of parsing it.
  const auto oversized = [&] {
    ::close(fd);
    r.bytes.clear();
    r.status = Status::kOversized;
    r.object = json::object();
    r.error = file.string() + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return r;
  };
  // A suite that size is no one's preferences: not read at all.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) return oversized();
  // The stat size only sizes the buffer; the loop reads until end of file, as the file may grow or
  // shrink meanwhile.
  r.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.status = Status::kFailed;
      r.error = systemError("cannot read", file, errno);
      ::close(fd);
      return r;
    }
    r.bytes.append(buffer, static_cast<std::size_t>(n));
    if (r.bytes.size() > kMaxFileBytes) return oversized();  // it grew while being read
  }
  ::close(fd);
  // An empty file is an empty suite, not damage.
  if (r.bytes.empty()) {
    r.status = Status::kOk;
    r.object = json::object();
    return r;
  }
  // Anything that does not parse to an object is kDamaged and reads as empty; the bytes are kept
  // so that flushLocked can save them aside.
  r.object = parseBoundedJson(r.bytes);
  r.status = r.object.is_object() ? Status::kOk : Status::kDamaged;
  if (r.status == Status::kDamaged) r.object = json::object();
  return r;
}

// An empty file path makes every write fail with this refusal.
JsonFilePreferences::JsonFilePreferences(fs::path file, PreferenceWriting writing)
    : file_(std::move(file)),
      refusal_(file_.empty() ? "no preferences file" : ""),
      writing_(std::move(writing)),
      retryDelay_(writing_.retryInterval) {}

// A given reason is kept even with a file; an empty reason with no file becomes "no preferences
// file".
JsonFilePreferences::JsonFilePreferences(fs::path file, std::string refusal)
    : file_(std::move(file)),
      refusal_(!refusal.empty() || !file_.empty() ? std::move(refusal) : "no preferences file") {}

// Queued writes get until the exit deadline to land; what is still held then is dropped and
// reported.
JsonFilePreferences::~JsonFilePreferences() {
  finishPendingWrites();
}

// A suite with no file: reads find nothing and every write fails with `reason`.
std::unique_ptr<JsonFilePreferences> JsonFilePreferences::refused(std::string reason) {
  return std::unique_ptr<JsonFilePreferences>(new JsonFilePreferences({}, std::move(reason)));
}

// Records the message for lastError() and returns false, so callers can fail in one statement.
bool JsonFilePreferences::fail(std::string message) const {
  lastError_ = std::move(message);
  return false;
}

// Called with mutex_ held. Reloads only when the cache is invalid, was read racily, or the stat
// stamp differs; a file still missing keeps its empty cache.
void JsonFilePreferences::refreshLocked() const {
  using Status = ReadResult::Status;
  if (file_.empty()) return;
  if (cacheValid_ && !racy_) {
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0) {
      if (stampOf<Stamp>(st) == stamp_) return;
    } else if (errno == ENOENT && !stamp_.exists) {
      return;
    }
  }
  // Leftover temporaries are cleared once, at the first reload that finds the lock free.
  if (!temporariesChecked_) temporariesChecked_ = removeTemporariesUnderTheLock(file_);
  ReadResult r = readFile(file_);
  // Cleared before the status check, so a failed read leaves nothing stale to serve.
  cache_.clear();
  if (r.status == Status::kFailed) {
    // An invalid cache makes the next call read again.
    cacheValid_ = false;
    fail(std::move(r.error));
    return;
  }
  // Reads as empty, and is not read again until it changes.
  if (r.status == Status::kOversized) fail(std::move(r.error));
  for (const auto& [key, entry] : r.object.items()) {
    // Entries that do not decode stay out of the cache, yet flushLocked keeps them in the file
    // unless a write replaces them.
    if (auto value = decodeValue(entry)) cache_.emplace(key, std::move(*value));
  }
  stamp_ = r.stamp;
  // A racy read is read again at the next call even when the stamp has not changed.
  racy_ = r.racy();
  cacheValid_ = true;
}

// Reads go by the cache, then replay the queued writes of this key in order, so a caller sees its
// own writes while another program holds the lock.
std::optional<PrefValue> JsonFilePreferences::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  refreshLocked();
  std::optional<PrefValue> value;
  if (auto it = cache_.find(key); it != cache_.end()) value = it->second;
  // What the suite will hold once the pending writes are in the file.
  const std::string file = pending_.empty() ? std::string() : cachedStampLocked();
  for (const PendingWrite& write : pending_) {
    // A write bound to a file version counts only while the cached file is that version; e.g. a
    // queued removal after a cached 1 leaves no value.
    if (write.key == key && write.appliesTo(file)) value = write.change(std::move(value));
  }
  return value;
}

// Joins device, inode, size and both times with ':'; two stamps give the same text only when all
// five agree.
std::string JsonFilePreferences::stampText(const Stamp& stamp) {
  return std::to_string(stamp.device) + ":" + std::to_string(stamp.inode) + ":" + std::to_string(stamp.size) +
         ":" + std::to_string(stamp.mtimeNanos) + ":" + std::to_string(stamp.ctimeNanos);
}

std::string JsonFilePreferences::cachedStampLocked() const {
  // Empty text for a missing file or an invalid cache.
  return cacheValid_ && stamp_.exists ? stampText(stamp_) : std::string();
}

std::optional<std::string> JsonFilePreferences::changeStamp() const {
  std::lock_guard lock(mutex_);
  refreshLocked();
  // No stamp for a missing file or a failed read, so nothing for updateIfUnchangedSince to be
  // bound to.
  if (!cacheValid_ || !stamp_.exists) return std::nullopt;
  return stampText(stamp_);
}

std::map<std::string, PrefValue> JsonFilePreferences::snapshot() const {
  std::lock_guard lock(mutex_);
  refreshLocked();
  // Copies the cache, then applies every queued write that still applies, inserting, replacing or
  // erasing as each decides.
  std::map<std::string, PrefValue> values(cache_.begin(), cache_.end());
  const std::string file = pending_.empty() ? std::string() : cachedStampLocked();
  for (const PendingWrite& write : pending_) {
    if (!write.appliesTo(file)) continue;
    const auto it = values.find(write.key);
    auto next = write.change(it != values.end() ? std::optional<PrefValue>(it->second) : std::nullopt);
    if (next) {
      values.insert_or_assign(write.key, std::move(*next));
    } else if (it != values.end()) {
      values.erase(it);
    }
  }
  return values;
}

void JsonFilePreferences::set(std::string_view key, PrefValue value) {
  // The result is dropped; a failure is still kept for lastError().
  trySet(key, std::move(value));
}

void JsonFilePreferences::remove(std::string_view key) {
  tryRemove(key);
}

bool JsonFilePreferences::trySet(std::string_view key, PrefValue value) {
  // true also when the write waits in the queue; only `failed` gives false.
  return modify(key, [value = std::move(value)](std::optional<PrefValue>) { return std::optional<PrefValue>(value); },
                "set") != WriteResult::failed;
}

bool JsonFilePreferences::tryRemove(std::string_view key) {
  return modify(key, [](std::optional<PrefValue>) { return std::optional<PrefValue>(); }, "remove") !=
         WriteResult::failed;
}

platform::Preferences::WriteResult JsonFilePreferences::update(std::string_view key, const Change& change) {
  return modify(key, change, "change");
}

platform::Preferences::WriteResult JsonFilePreferences::updateIfUnchangedSince(std::string_view stamp,
                                                                               std::string_view key,
                                                                               const Change& change) {
  // The stamp binds the write: flushLocked applies it only while the file on disk still has that
  // stamp.
  return modify(key, change, "change", std::string(stamp));
}

// Called with mutex_ held, before a new write is queued, to keep the queue short.
void JsonFilePreferences::makeRoomLocked(std::string_view key, bool plain) {
  if (pending_.empty()) return;
  // A write bound to a version of the file that is gone would change nothing.
  if (std::any_of(pending_.begin(), pending_.end(),
                  [](const PendingWrite& w) { return w.onlyAt.has_value(); })) {
    // Refreshed first so the bound writes are judged against the file as it now is; when it cannot
    // be read they stay for flushLocked to judge.
    refreshLocked();
    if (cacheValid_) {
      const std::string file = cachedStampLocked();
      std::erase_if(pending_, [&](const PendingWrite& w) { return !w.appliesTo(file); });
    }
  }
  // A plain write decides the key whatever the writes of it before did.
  if (plain) std::erase_if(pending_, [&](const PendingWrite& w) { return w.key == key; });
}

// Queues one change and tries to land the whole queue. Reports are gathered under mutex_ and sent,
// and a retry scheduled, only after it is released, so the report callback runs without the mutex
// held.
platform::Preferences::WriteResult JsonFilePreferences::modify(std::string_view key, Change change,
                                                               const char* verb,
                                                               std::optional<std::string> onlyAt) {
  std::vector<Report> reports;
  WriteResult result = WriteResult::failed;
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    if (file_.empty()) {
      fail(refusal_);
      return WriteResult::failed;
    }
    // With a main loop to retry on, a busy lock leaves the write pending; without one, the caller
    // blocks until the lock is free.
    const LockWait wait = writing_.main != nullptr ? LockWait::noWait : LockWait::wait;
    // Only set and remove are plain; an update or a bound write may depend on what earlier writes
    // left, so those stay.
    makeRoomLocked(key, !onlyAt && std::string_view(verb) != "change");
    // A full queue first tries to land; still held, the new write is refused rather than the
    // queue growing (every read replays it).
    if (pending_.size() >= kMaxPendingWrites && flushLocked(wait, reports) == WriteResult::pending) {
      const std::string why = std::to_string(pending_.size()) + " writes already wait for its lock";
      reports.push_back({"preferences: not written to " + file_.filename().string() + " (" + why +
                             "): " + std::string(verb) + " " + std::string(key),
                         true});
      fail("not written to " + file_.string() + ": " + why);
    } else {
      // Behind the writes already waiting, whatever the lock does now: the order is the callers'.
      pending_.push_back(PendingWrite{std::string(key), std::move(change), verb, false, std::move(onlyAt)});
      // pending means the lock is busy; stored and failed both leave the queue empty.
      result = flushLocked(wait, reports);
      if (result == WriteResult::pending) {
        // Its caller has been told pending, so a later failure of it is reported instead.
        pending_.back().deferred = true;
        // The notice that the lock is held goes out only the first time.
        if (!saidLockHeld_) {
          saidLockHeld_ = true;
          const std::string name = file_.filename().string();
          reports.push_back({"preferences: another program holds " + name + ".lock; writes to " + name +
                                 " wait until it lets go",
                             false});
        }
        // At most one retry is outstanding; a fresh one starts again from the base interval.
        if (!retryScheduled_) {
          retryScheduled_ = schedule = true;
          retryDelay_ = writing_.retryInterval;
        }
      }
    }
  }
  sendReports(reports);
  // pending only arises with noWait, which needs writing_.main, so a scheduled retry always has a
  // main loop.
  if (schedule) scheduleRetry(writing_.retryInterval);
  return result;
}

// Called with mutex_ held. Lands every queued write in one read, change and replace under the file
// lock: stored with an empty queue, pending with the queue kept when the lock is busy, or failed
// with the queue dropped.
platform::Preferences::WriteResult JsonFilePreferences::flushLocked(LockWait wait, std::vector<Report>& reports) {
  using Status = ReadResult::Status;
  if (pending_.empty()) return WriteResult::stored;
  const auto failAll = [&](std::string error) {
    // true: only writes whose callers were told pending are reported; the current caller learns of
    // failure from the result.
    dropPendingLocked(error, true, reports);
    fail(std::move(error));
    return WriteResult::failed;
  };
  // The folder comes first because the lock file lives beside the suite.
  if (auto error = ensureFolder(file_.parent_path())) return failAll(std::move(*error));

  FileLock fileLock;
  if (auto error = fileLock.acquire(fs::path(file_) += ".lock", wait == LockWait::wait)) {
    return failAll(std::move(*error));
  }
  // Nothing is read or written without the lock; fileLock releases it on every return below.
  if (fileLock.busy()) return WriteResult::pending;

  // Under the lock the file is read afresh, whatever the cache holds: another process may
  // have written it a moment ago.
  ReadResult current = readFile(file_);
  if (current.status == Status::kFailed) return failAll(std::move(current.error));  // never clobber
  json& entries = current.object;
  // readFile leaves a null value for a missing file, so the writes start from an empty object.
  if (current.status == Status::kMissing) entries = json::object();

  // An oversized suite goes aside whole, as it is ("<file>.corrupt", "-2"...; never over
  // another), and the write starts afresh.
  if (current.status == Status::kOversized) {
    if (!PosixFileSystem().moveAside(file_, ".corrupt")) {
      return failAll("not replacing " + current.error + ": it could not be moved aside");
    }
    // Treated as missing from here: the writes start from an empty object and see the empty stamp.
    current.status = Status::kMissing;
  }

  // Each write in turn, each deciding on what the ones before it left; one bound to a version
  // of the file only when the file is still that version.
  const std::string fileStamp = current.status == Status::kMissing ? std::string() : stampText(current.stamp);
  // A damaged file is rewritten even when no write changes anything, so its bytes go aside and a
  // valid object replaces them.
  bool changed = current.status == Status::kDamaged;
  for (const PendingWrite& write : pending_) {
    if (!write.appliesTo(fileStamp)) continue;
    auto it = entries.find(write.key);
    // An entry that does not decode reaches the change as no value; a change that returns nothing
    // erases it.
    auto next = write.change(it != entries.end() ? decodeValue(*it) : std::nullopt);
    if (next) {
      json encoded = encodeValue(*next);
      // Compare the texts: JSON equality would take 5 and 5.0, or 0.0 and -0.0, as equal.
      if (it == entries.end() || it->dump() != encoded.dump()) {
        entries[write.key] = std::move(encoded);
        changed = true;
      }
    } else if (it != entries.end()) {
      entries.erase(it);
      changed = true;
    }
  }
  // Nothing to change: the file and its stamp stay as they are, and the queue counts as landed.
  if (!changed) {
    pending_.clear();
    lastError_.clear();
    return WriteResult::stored;
  }

  if (current.status == Status::kDamaged) {
    if (auto error = writeAtomically(fs::path(file_) += ".corrupt", current.bytes)) {
      return failAll("not replacing damaged " + file_.string() + ": " + *error);
    }
  }
  // Texts are UTF-8 by contract; a stray invalid byte becomes U+FFFD rather than failing.
  std::string text = entries.dump(2, ' ', false, json::error_handler_t::replace);
  // Two-space indentation and a final newline.
  text += '\n';
  if (auto error = writeAtomically(file_, text)) return failAll(std::move(*error));
  pending_.clear();
  cacheValid_ = false;  // the next read loads what is now on disk
  lastError_.clear();
  return WriteResult::stored;
}

// Empties the queue and reports the dropped writes in one line, their names joined by ", "; with
// onlyDeferred, writes not marked deferred are dropped without a report.
std::vector<std::string> JsonFilePreferences::dropPendingLocked(const std::string& why, bool onlyDeferred,
                                                                std::vector<Report>& reports) {
  std::vector<std::string> dropped;
  std::string names;
  for (const PendingWrite& write : pending_) {
    if (onlyDeferred && !write.deferred) continue;  // its caller hears of it
    dropped.push_back(write.name());
    names += (names.empty() ? "" : ", ") + dropped.back();
  }
  pending_.clear();
  if (!dropped.empty()) {
    reports.push_back({"preferences: not written to " + file_.filename().string() + " (" + why + "): " + names, true});
  }
  return dropped;
}

// Runs on the main loop and never waits for the lock; while it stays busy the delay doubles up to
// kMaxRetryInterval, e.g. d, then 2d, then 4d.
void JsonFilePreferences::retryPendingWrites() {
  std::vector<Report> reports;
  bool again = false;
  {
    std::lock_guard lock(mutex_);
    // Cleared first: after a stored or failed flush no retry is outstanding, and the next pending
    // write schedules one.
    retryScheduled_ = false;
    if (flushLocked(LockWait::noWait, reports) == WriteResult::pending) {
      retryDelay_ = std::min(retryDelay_ * 2, PreferenceWriting::kMaxRetryInterval);
      retryScheduled_ = again = true;
    }
  }
  sendReports(reports);
  if (again) scheduleRetry(retryDelay_);
}

void JsonFilePreferences::scheduleRetry(Ticks delay) {
  MainLoop& main = *writing_.main;
  // The token lets a retry that fires after the object is gone do nothing.
  auto retry = [this, alive = lifetime_.token()] {
    if (alive) retryPendingWrites();
  };
  // postAfter is only called here on the main thread; from another thread a post hops there first,
  // which adds that hop to the delay.
  if (main.isMainThread()) {
    main.postAfter(delay, std::move(retry));
  } else {
    main.post([&main, delay, retry = std::move(retry)]() mutable { main.postAfter(delay, std::move(retry)); });
  }
}

void JsonFilePreferences::sendReports(const std::vector<Report>& reports) const {
  // Without a report callback the lines are discarded; lastError() still holds the latest failure.
  if (!writing_.report) return;
  for (const Report& report : reports) writing_.report(report.line, report.isError);
}

std::size_t JsonFilePreferences::pendingWrites() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

// Bounded by the exit deadline: kLimit after the end began, or after now when it has not.
std::vector<std::string> JsonFilePreferences::finishPendingWrites() {
  return finishPendingWrites(endOf(writing_).deadline());
}

// Tries the lock without blocking, pausing at most 10 ms between tries, so waiting stops at
// `until`; returns the names of the writes that did not land.
std::vector<std::string> JsonFilePreferences::finishPendingWrites(ExitDeadline::Clock::time_point until) {
  const ExitDeadline& end = endOf(writing_);
  for (;;) {
    std::vector<Report> reports;
    std::vector<std::string> dropped;
    bool done = false;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) return {};
      // No caller waits for any of them now: whatever fails is reported.
      for (PendingWrite& write : pending_) write.deferred = true;
      std::vector<std::string> names;
      for (const PendingWrite& write : pending_) names.push_back(write.name());
      switch (flushLocked(LockWait::noWait, reports)) {
        case WriteResult::stored:
          done = true;
          break;
        case WriteResult::failed:
          // The failed flush has already reported them; their names are returned as well.
          dropped = std::move(names);
          done = true;
          break;
        case WriteResult::pending:
          // Checked only after a try, so even an `until` already past gets one attempt.
          if (end.now() >= until) {
            dropped = dropPendingLocked("another program still holds its lock", false, reports);
            done = true;
          }
          break;
      }
    }
    sendReports(reports);
    if (done) return dropped;
    // Sleeps what is left before `until`, capped at 10 ms, e.g. 4 ms left gives a 4 ms sleep; once
    // it has passed, the next round drops the rest.
    end.sleepFor(std::clamp<ExitDeadline::Clock::duration>(
        until - end.now(), ExitDeadline::Clock::duration::zero(), std::chrono::milliseconds(10)));
  }
}

std::string JsonFilePreferences::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

// --- Suites ------------------------------------------------------------------------------------

JsonFilePreferencesSuites::JsonFilePreferencesSuites(fs::path folder, PreferenceWriting writing)
    : folder_(std::move(folder)),
      writing_(std::move(writing)),
      standard_(std::make_unique<JsonFilePreferences>(folder_ / (std::string(kApplicationIdentifier) + ".json"),
                                                      writing_)) {}

// Waits, within the exit deadline, for the queued writes of every suite.
JsonFilePreferencesSuites::~JsonFilePreferencesSuites() {
  finishPendingWrites();
}

std::vector<std::string> JsonFilePreferencesSuites::finishPendingWrites() {
  return finishPendingWrites(endOf(writing_).deadline());
}

std::vector<std::string> JsonFilePreferencesSuites::finishPendingWrites(
    ExitDeadline::Clock::time_point until) {
  // The standard suite first, then the others; pointers are taken under mutex_, but each suite is
  // finished outside it, so suite() is not held up while writes wait.
  std::vector<JsonFilePreferences*> all{standard_.get()};
  {
    std::lock_guard lock(mutex_);
    for (const auto& [name, suite] : suites_) all.push_back(suite.get());
  }
  std::vector<std::string> dropped;
  for (JsonFilePreferences* suite : all) {
    // Every suite gets one try at least, however long the ones before it waited.
    for (auto& write : suite->finishPendingWrites(until)) {
      // Each dropped write is prefixed with its file's name and ": ".
      dropped.push_back(suite->path().filename().string() + ": " + write);
    }
  }
  return dropped;
}

std::optional<fs::path> JsonFilePreferencesSuites::defaultPreferencesFolder(const EnvLookup& env) {
  // The "orvane" folder inside the XDG config home; none when that home cannot be found.
  if (auto config = xdgConfigHome(env)) return *config / "orvane";
  return std::nullopt;
}

std::optional<fs::path> JsonFilePreferencesSuites::defaultPreferencesFolder() {
  if (auto config = xdgConfigHome()) return *config / "orvane";
  return std::nullopt;
}

// The name becomes a file name in folder_: not empty, no leading dot (hidden files, "." and ".."),
// no '/' and no NUL, so it cannot leave the folder.
bool JsonFilePreferencesSuites::isValidSuiteName(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

JsonFilePreferences& JsonFilePreferencesSuites::suite(std::string_view name) {
  // The application identifier maps to the standard suite, never to a second object on the same
  // file.
  if (name == kApplicationIdentifier) return *standard_;
  std::lock_guard lock(mutex_);
  auto it = suites_.find(name);
  if (it == suites_.end()) {
    std::string key(name);
    // An invalid name still gets an entry, a refusing one, so repeated calls return the same
    // object and every write to it fails.
    auto prefs = isValidSuiteName(name)
                     ? std::make_unique<JsonFilePreferences>(folder_ / (key + ".json"), writing_)
                     : JsonFilePreferences::refused("invalid preferences suite name \"" + key + "\"");
    // Entries are never erased here and live behind unique_ptr, so the returned reference stays
    // valid.
    it = suites_.emplace(std::move(key), std::move(prefs)).first;
  }
  return *it->second;
}

}  // namespace orvane::platform::host

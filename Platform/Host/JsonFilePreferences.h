#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Host/ExitDeadline.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/Preferences.h"

namespace orvane::platform::host {

// How a program's suites meet other programs that hold a suite's lock.
struct PreferenceWriting {
  // The loop the program runs on. With one, no write waits for another process: a write that
  // finds the lock taken waits in the suite, after the writes before it, and is tried again on
  // this loop's timers (first after retryInterval, then after twice the wait before, up to
  // kMaxRetryInterval); reads see it meanwhile. Without one (a tool that writes one value and
  // ends), a write waits for the lock.
  MainLoop* main = nullptr;
  Ticks retryInterval = std::chrono::milliseconds(50);
  static constexpr Ticks kMaxRetryInterval = std::chrono::seconds(1);
  // Lines for the program's log: that another program holds a suite's lock (once per suite),
  // and the pending writes that were dropped, named by key (as errors). Called from the thread
  // that wrote, retried or finished, with no lock of the suite held; must outlive the suites.
  std::function<void(std::string_view line, bool isError)> report;
  // The program's end, whose deadline bounds how long the writes still pending then wait.
  ExitDeadline* exit = &ExitDeadline::process();
};

// One preferences suite kept in one JSON file, shared with other processes.
//
// The file is a JSON object. Bools, integers and texts are plain JSON values; a double is a
// JSON number that always carries a fraction or exponent (2.0 is written "2.0"), so it reads
// back as a double; data is {"$data": "<base64>"} and a NaN or infinite double is
// {"$double": "nan" | "inf" | "-inf"}. Texts are always JSON strings, so no text can be
// mistaken for those objects. Entries this code cannot read (written by a newer version or
// by hand) read as absent and are kept untouched by writes.
//
// Writes lock "<file>.lock" (flock, exclusive), re-read the file, apply their change (after
// any still pending, in order) and replace the file atomically (temporary file in the same
// folder, fsync, rename), so that concurrent writers in several processes never lose an update.
// Reads take no lock: they stat the file and reload it when it changed since the last load.
//
// A file that is not a JSON object (or nests deeper than 64 levels) reads as empty. It stays
// as it is until the next write, which keeps a copy in "<file>.corrupt" before replacing it.
// A file larger than kMaxFileBytes is not read (it reads as empty) and the next write moves it
// aside whole, to "<file>.corrupt" or, when that is taken, "<file>.corrupt-2", "-3"...; anything
// but a regular file at the path (a FIFO, a device) fails reads and writes and is never waited for.
// The first load also deletes the temporaries ("<file>.tmp.XXXXXX") that writers killed in the
// middle of a write left behind, when it can take the lock at once.
//
// Writes take the lock without waiting when the suite has a main loop (PreferenceWriting):
// one that finds it taken is kept, in order, with the writes after it, and they are written
// together once the lock is free; reads and snapshots show them already (a pending update() is
// run on the value read), while changeStamp() names the file as stored. A plain set or removal
// of a key replaces every write of that key still waiting (what it leaves is what stays), a
// pending updateIfUnchangedSince() goes once the file has changed, and at most
// kMaxPendingWrites wait: a write past them fails, and is reported.
//
// Thread-safe; attached to a main loop, destroyed on its thread. set() and remove() report
// failure through lastError(); trySet(), tryRemove() and update() also return it.
class JsonFilePreferences final : public platform::Preferences {
 public:
  // A stored entry's file is trusted unchanged only when its change time is at least this
  // much older than the moment it was read; younger files are re-read on every access, since
  // a file written within the same timestamp tick could otherwise look identical.
  static constexpr std::chrono::milliseconds kRacyWindow{50};
  // The largest suite file read: preferences are a few hundred bytes, a whole store far less.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

  // The most writes that wait for the lock in one suite. Plain writes of one key replace each
  // other, so that is far more keys than the program has.
  static constexpr std::size_t kMaxPendingWrites = 1024;

  explicit JsonFilePreferences(std::filesystem::path file, PreferenceWriting writing = {});
  // Pending writes wait until the end's deadline (finishPendingWrites()).
  ~JsonFilePreferences() override;
  JsonFilePreferences(const JsonFilePreferences&) = delete;
  JsonFilePreferences& operator=(const JsonFilePreferences&) = delete;

  // A suite with no file: reads are empty and every write fails with `reason`.
  static std::unique_ptr<JsonFilePreferences> refused(std::string reason);

  std::optional<PrefValue> object(std::string_view key) const override;
  void set(std::string_view key, PrefValue value) override;
  void remove(std::string_view key) override;
  std::map<std::string, PrefValue> snapshot() const override;
  // Runs `change` under the file lock on the value currently in the file.
  WriteResult update(std::string_view key, const Change& change) override;
  // The same, while the file under the lock is still the version `stamp` names.
  WriteResult updateIfUnchangedSince(std::string_view stamp, std::string_view key,
                                     const Change& change) override;
  // The file's device, inode, size and change times as last read (a writer that follows the
  // protocol replaces the file, so every write makes a new one); nothing while it is missing.
  std::optional<std::string> changeStamp() const override;

  using platform::Preferences::set;

  // False when the write failed (true when it was stored or is pending).
  bool trySet(std::string_view key, PrefValue value);
  bool tryRemove(std::string_view key);

  // The writes waiting for the lock.
  std::size_t pendingWrites() const;
  // Waits, until `until` on the end's clock (PreferenceWriting::exit), for the lock the pending
  // writes need and writes them; what is still pending then is dropped and reported. Returns
  // the dropped writes ("set k", "remove k", "change k"), failed ones included.
  std::vector<std::string> finishPendingWrites(ExitDeadline::Clock::time_point until);
  // Until the end's deadline.
  std::vector<std::string> finishPendingWrites();

  // Why the most recent failed operation failed; empty when nothing failed since the last
  // successful write.
  std::string lastError() const;
  // Empty for a refused suite.
  const std::filesystem::path& path() const { return file_; }

 private:
  // What identifies one version of the file on disk.
  struct Stamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNanos = 0;
    std::int64_t ctimeNanos = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct ReadResult;
  // A write not yet in the file.
  struct PendingWrite {
    std::string key;
    Change change;
    const char* verb;  // "set", "remove", "change": how a dropped write is named
    bool deferred;     // its caller was told it is pending
    // Written only onto this version of the file (a changeStamp(); updateIfUnchangedSince).
    std::optional<std::string> onlyAt;
    // How a dropped write is named: "set k".
    std::string name() const { return std::string(verb) + " " + key; }
    // Whether it changes the file whose stamp is `file` (the text changeStamp() gives).
    bool appliesTo(std::string_view file) const { return !onlyAt || *onlyAt == file; }
  };
  struct Report {
    std::string line;
    bool isError;
  };
  enum class LockWait { wait, noWait };

  JsonFilePreferences(std::filesystem::path file, std::string refusal);

  void refreshLocked() const;
  WriteResult modify(std::string_view key, Change change, const char* verb,
                     std::optional<std::string> onlyAt = std::nullopt);
  static std::string stampText(const Stamp& stamp);
  // The cache's stamp as changeStamp() gives it; empty when there is no file or it is unread.
  std::string cachedStampLocked() const;
  // Makes room for a write of `key` in the queue: the writes it makes pointless go.
  void makeRoomLocked(std::string_view key, bool plain);
  // Writes every pending write in one replacement of the file, under the lock; `pending` when
  // the lock is taken and noWait was asked. A failure drops them all.
  WriteResult flushLocked(LockWait wait, std::vector<Report>& reports);
  std::vector<std::string> dropPendingLocked(const std::string& why, bool onlyDeferred, std::vector<Report>& reports);
  void retryPendingWrites();
  void scheduleRetry(Ticks delay);
  void sendReports(const std::vector<Report>& reports) const;
  bool fail(std::string message) const;
  static ReadResult readFile(const std::filesystem::path& file);

  const std::filesystem::path file_;
  const std::string refusal_;
  const PreferenceWriting writing_;

  mutable std::mutex mutex_;
  mutable std::map<std::string, PrefValue, std::less<>> cache_;
  mutable Stamp stamp_;
  mutable bool cacheValid_ = false;
  mutable bool racy_ = true;
  mutable bool temporariesChecked_ = false;
  mutable std::string lastError_;
  std::deque<PendingWrite> pending_;
  bool retryScheduled_ = false;
  Ticks retryDelay_{};
  bool saidLockHeld_ = false;
  // Last: the retries scheduled on the main loop end with this object.
  Lifetime lifetime_;
};

// The suites of the preferences store on this machine: one JSON file per suite in one folder.
// The standard suite is "<application identifier>.json", a named suite "<name>.json".
class JsonFilePreferencesSuites final : public platform::PreferencesSuites {
 public:
  static constexpr std::string_view kApplicationIdentifier = "com.quillmoss.orvane";

  // The folder is created (0700) on the first write to any suite.
  explicit JsonFilePreferencesSuites(std::filesystem::path folder, PreferenceWriting writing = {});
  // The pending writes of every suite wait until one deadline, the end's.
  ~JsonFilePreferencesSuites() override;

  // finishPendingWrites on every suite, until one deadline for all (the end's, when the
  // suites go); the dropped writes, each as "<suite file>: <write>".
  std::vector<std::string> finishPendingWrites(ExitDeadline::Clock::time_point until);
  // Until the end's deadline (PreferenceWriting::exit).
  std::vector<std::string> finishPendingWrites();

  // $XDG_CONFIG_HOME/orvane when that is an absolute path, else $HOME/.config/orvane (the
  // account's home folder when HOME is unset); nullopt when neither is known.
  static std::optional<std::filesystem::path> defaultPreferencesFolder();
  using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
  static std::optional<std::filesystem::path> defaultPreferencesFolder(const EnvLookup& env);

  // A suite name maps to a file in the folder: it must not be empty, contain '/' or NUL, or
  // start with '.'.
  static bool isValidSuiteName(std::string_view name);

  JsonFilePreferences& standard() override { return *standard_; }
  // The application identifier names the standard suite itself. An invalid name gets a
  // refused suite (reads empty, writes fail) so that nothing escapes the folder.
  JsonFilePreferences& suite(std::string_view name) override;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  const std::filesystem::path folder_;
  const PreferenceWriting writing_;
  std::unique_ptr<JsonFilePreferences> standard_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<JsonFilePreferences>, std::less<>> suites_;
};

}  // namespace orvane::platform::host

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Preferences.h"

namespace orvane::platform::host {

// One preferences suite kept in one JSON file, shared with other processes.
//
// The file is a JSON object. Bools, integers and texts are plain JSON values; a double is a
// JSON number that always carries a fraction or exponent (2.0 is written "2.0"), so it reads
// back as a double; data is {"$data": "<base64>"} and a NaN or infinite double is
// {"$double": "nan" | "inf" | "-inf"}. Texts are always JSON strings, so no text can be
// mistaken for those objects. Entries this code cannot read (written by a newer version or
// by hand) read as absent and are kept untouched by writes.
//
// Writes lock "<file>.lock" (flock, exclusive), re-read the file, apply the one change and
// replace the file atomically (temporary file in the same folder, fsync, rename), so that
// concurrent writers in several processes never lose an update. Reads take no lock: they
// stat the file and reload it when it changed since the last load.
//
// A file that is not a JSON object (or nests deeper than 64 levels) reads as empty. It stays
// as it is until the next write, which keeps a copy in "<file>.corrupt" before replacing it.
// A file larger than kMaxFileBytes is not read (it reads as empty) and the next write moves it
// aside whole, to "<file>.corrupt" or, when that is taken, "<file>.corrupt-2", "-3"...; anything
// but a regular file at the path (a FIFO, a device) fails reads and writes and is never waited for.
// The first load also deletes the temporaries ("<file>.tmp.XXXXXX") that writers killed in the
// middle of a write left behind, when it can take the lock at once.
//
// Thread-safe. set() and remove() report failure through lastError(); trySet(), tryRemove()
// and update() also return it.
class JsonFilePreferences final : public platform::Preferences {
 public:
  // A stored entry's file is trusted unchanged only when its change time is at least this
  // much older than the moment it was read; younger files are re-read on every access, since
  // a file written within the same timestamp tick could otherwise look identical.
  static constexpr std::chrono::milliseconds kRacyWindow{50};
  // The largest suite file read: preferences are a few hundred bytes, a whole store far less.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

  explicit JsonFilePreferences(std::filesystem::path file);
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
  bool update(std::string_view key, const Change& change) override;
  // The file's device, inode, size and change times as last read (a writer that follows the
  // protocol replaces the file, so every write makes a new one); nothing while it is missing.
  std::optional<std::string> changeStamp() const override;

  using platform::Preferences::set;

  bool trySet(std::string_view key, PrefValue value);
  bool tryRemove(std::string_view key);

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

  JsonFilePreferences(std::filesystem::path file, std::string refusal);

  void refreshLocked() const;
  bool modify(std::string_view key, const Change& change);
  bool fail(std::string message) const;
  static ReadResult readFile(const std::filesystem::path& file);

  const std::filesystem::path file_;
  const std::string refusal_;

  mutable std::mutex mutex_;
  mutable std::map<std::string, PrefValue, std::less<>> cache_;
  mutable Stamp stamp_;
  mutable bool cacheValid_ = false;
  mutable bool racy_ = true;
  mutable bool temporariesChecked_ = false;
  mutable std::string lastError_;
};

// The suites of the preferences store on this machine: one JSON file per suite in one folder.
// The standard suite is "<application identifier>.json", a named suite "<name>.json".
class JsonFilePreferencesSuites final : public platform::PreferencesSuites {
 public:
  static constexpr std::string_view kApplicationIdentifier = "com.quillmoss.orvane";

  // The folder is created (0700) on the first write to any suite.
  explicit JsonFilePreferencesSuites(std::filesystem::path folder);
  ~JsonFilePreferencesSuites() override;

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
  std::unique_ptr<JsonFilePreferences> standard_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<JsonFilePreferences>, std::less<>> suites_;
};

}  // namespace orvane::platform::host

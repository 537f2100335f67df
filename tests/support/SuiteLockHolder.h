#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::testing {

// Another program holding a preferences suite's lock ("<suite file>.lock"), as `flock` beside a
// writer does: a child process takes it and keeps it until release(). A test that writes the
// suite meanwhile and then releases shows that its write did not wait for the lock: a write that
// waited would keep the holder from ever being told, and the holder gives up after kGiveUpSeconds
// (only a bound on a hang), which release() reports.
class SuiteLockHolder {
 public:
  static constexpr int kGiveUpSeconds = 30;

  // Returns once the child holds the lock. With `replacement`, the child writes that text as
  // the suite file (through a temporary renamed over it, as every writer does) before letting go.
  explicit SuiteLockHolder(const std::filesystem::path& suiteFile, std::optional<std::string> replacement = {});
  ~SuiteLockHolder();
  SuiteLockHolder(const SuiteLockHolder&) = delete;
  SuiteLockHolder& operator=(const SuiteLockHolder&) = delete;

  // The child writes `text` as the suite file (as `replacement` is written) and keeps the lock:
  // a program that holds the lock across several writes of its own. True once it is written.
  bool write(const std::string& text);

  // Tells the child to let go and waits for it: true when it still held the lock, waiting to be
  // told, and let go (after its write) as told.
  bool release();

 private:
  pid_t pid_ = -1;
  int tell_ = -1;
  int heard_ = -1;
};

}  // namespace orvane::testing

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace orvane::platform::desktop {

// One Orvane per session: the first start holds a lock file in $XDG_RUNTIME_DIR (the session's
// private folder) and listens on a Unix socket beside it; a second start finds the lock taken,
// connects to the socket to tell the first one (it hears onAnotherStart) and should exit. (A plain
// socket: Qt's local sockets would map Qt Network and its Kerberos and proxy libraries for the
// whole session, for one connection now and then.)
class SingleInstance {
 public:
  // `folder`: where the lock and the socket live; empty: $XDG_RUNTIME_DIR, else a per-user
  // folder under the temporary directory.
  explicit SingleInstance(std::filesystem::path folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first start in the session; false when another one runs (it was told).
  bool isFirst() const { return first_; }
  // Called on the Qt thread when a later start announces itself.
  void onAnotherStart(std::function<void()> handler) { onAnother_ = std::move(handler); }

  const std::filesystem::path& lockPath() const { return lock_; }

  static std::filesystem::path defaultFolder();

 private:
  std::filesystem::path lock_;
  std::filesystem::path socket_;
  int fd_ = -1;
  bool first_ = false;
  int server_ = -1;
  std::unique_ptr<QSocketNotifier> connections_;
  std::function<void()> onAnother_;
};

}  // namespace orvane::platform::desktop

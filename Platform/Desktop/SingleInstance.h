#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace orvane::platform::desktop {

// One Orvane per session: the first start holds a lock file in $XDG_RUNTIME_DIR (the session's
// private folder) and listens on a socket beside it; a second start finds the lock taken, tells
// the first one (it hears onAnotherStart) and should exit.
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
  // The socket this start listens on for later starts; empty when it does not listen.
  std::filesystem::path listeningSocket() const { return server_ ? socket_ : std::filesystem::path(); }

  static std::filesystem::path defaultFolder();

 private:
  std::filesystem::path lock_;
  std::filesystem::path socket_;
  int fd_ = -1;
  bool first_ = false;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onAnother_;
};

}  // namespace orvane::platform::desktop

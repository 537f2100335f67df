#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Platform/Desktop/Linux/SingleInstanceMessage.h"
#include "Platform/Host/XdgDirectories.h"

class QSocketNotifier;

namespace orvane::platform::desktop {

// One Orvane per session: the first start holds a lock file in a folder of the user's own and,
// once it listens, answers on a socket beside it; a later start finds the lock taken, sends the
// running one its request (instance_message) and should exit. Claiming and telling need no
// QApplication, so a later start never connects to the display; listening needs Qt's event loop.
// (A plain Unix socket: Qt's local sockets would map Qt Network and its Kerberos and proxy
// libraries for the whole session, for one short line now and then.)
class SingleInstance {
 public:
  // `folder`: where the lock and the socket live; empty: defaultFolder(). `request`: what this
  // start asks of a copy that runs already.
  explicit SingleInstance(std::filesystem::path folder = {}, InstanceRequest request = InstanceRequest::start);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first start in the session (also when no lock could be had: running twice
  // beats not running); false when another one runs (it was told, if it listens).
  bool isFirst() const { return first_; }
  // How many connections may wait for their line at once.
  static constexpr std::size_t kMaxWaitingConnections = 32;

  // The first start answers later starts from now on: each request reaches the handler on the
  // Qt thread. A connection from another user, a line that is too long or unknown, or one that
  // does not come within a few seconds is dropped unheard; so is one that finds
  // kMaxWaitingConnections waiting and brought no whole line with it.
  void listen(std::function<void(InstanceRequest)> handler);
  // The connections waiting for their line now.
  std::size_t waitingConnections() const { return waiting_; }

  const std::filesystem::path& lockPath() const { return lock_; }
  // The socket this start listens on for later starts; empty when it does not listen.
  std::filesystem::path listeningSocket() const { return server_ >= 0 ? socket_ : std::filesystem::path(); }

  // $XDG_RUNTIME_DIR (the session's private folder) when it is a private folder of the user's
  // (see isPrivateFolder; never made here); otherwise <temporary>/orvane-<uid> when that is one
  // (it is made so when missing); otherwise <state home>/orvane, made and checked the same way,
  // where every start of the user finds it. nullopt when none of them will do.
  static std::optional<std::filesystem::path> defaultFolder(const host::EnvLookup& env,
                                                            const std::filesystem::path& temporary);
  static std::optional<std::filesystem::path> defaultFolder();
  // True when the path is a folder, not a link, of this user's, with mode 0700.
  static bool isPrivateFolder(const std::filesystem::path& folder);
  // Makes the folder (mode 0700) when it is missing; then isPrivateFolder.
  static bool claimPrivateFolder(const std::filesystem::path& folder);
  // Whether the process at the other end of a connected local socket runs as `uid`.
  static bool peerRunsAs(int socket, uid_t uid);

 private:
  void tell(InstanceRequest request) const;
  void accept();

  std::filesystem::path lock_;
  std::filesystem::path socket_;
  int fd_ = -1;
  bool first_ = false;
  int server_ = -1;
  // Watches the listening socket; the open connections are its children.
  std::unique_ptr<QSocketNotifier> connections_;
  std::size_t waiting_ = 0;
  std::function<void(InstanceRequest)> handler_;
};

}  // namespace orvane::platform::desktop

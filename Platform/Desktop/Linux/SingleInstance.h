#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
  // `folders`: where a lock may be, in the order every start takes them (candidateFolders()); this
  // start holds the lock in each of them it can open, or finds one taken and is a later start:
  // it tells the copy that listens beside that lock `request`, trying for a few seconds (and
  // takes its place when that copy ends meanwhile). A first start listens in the first folder
  // whose lock it holds.
  explicit SingleInstance(std::vector<std::filesystem::path> folders,
                          InstanceRequest request = InstanceRequest::start);
  // In candidateFolders() of this process.
  explicit SingleInstance(InstanceRequest request = InstanceRequest::start);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first start in the session (also when no lock could be had: running twice
  // beats not running); false when another one runs.
  bool isFirst() const { return first_; }
  // For a later start: whether its request reached the running copy's socket within a few
  // seconds (a copy that is stopped or hangs takes none once its queue is full).
  bool told() const { return told_; }
  // How many connections may wait for their line at once.
  static constexpr std::size_t kMaxWaitingConnections = 32;
  // How many connections one turn of the event loop takes from the socket's queue.
  static constexpr std::size_t kAcceptsPerTurn = 16;

  // The first start answers later starts from now on: each request reaches the handler on the
  // Qt thread. A connection from another user, a line that is too long or unknown, or one that
  // does not come within a few seconds is dropped unheard. With kMaxWaitingConnections waiting,
  // a new connection is read once, without waiting, and closed: only a line that came with it
  // (as a later start sends it) is heard.
  void listen(std::function<void(InstanceRequest)> handler);

  // The socket this start listens on for later starts; empty when it does not listen.
  std::filesystem::path listeningSocket() const { return server_ >= 0 ? socket_ : std::filesystem::path(); }

  // Qt's runtime-folder lookup makes the folder $XDG_RUNTIME_DIR names when it is missing (and
  // one under the temporary directory when the variable is unset or names a folder that is not
  // the user's): a folder made after this start looked for locks. When the session's folder did
  // not serve, the variable names this start's folder from now on, for this process and what it
  // starts.
  void lendFolderToRuntimeLookups() const;

  // Where the lock may be, in the order every start takes them: $XDG_RUNTIME_DIR (the session's
  // private folder) when it is a private folder of the user's (see isPrivateFolder; never made
  // here); <temporary>/orvane-<uid> when that is one; <state home>/orvane when that is one. When
  // none of them is, <temporary>/orvane-<uid> is made (mode 0700), else <state home>/orvane, where
  // every start of the user finds it. The first folder is the one a first start listens in; the
  // others are where an earlier start may hold the lock (a session's folder made since). Empty
  // when none will do.
  static std::vector<std::filesystem::path> candidateFolders(const host::EnvLookup& env,
                                                             const std::filesystem::path& temporary);
  static std::vector<std::filesystem::path> candidateFolders();
  // $XDG_RUNTIME_DIR when it is an absolute path to a private folder of the user's.
  static std::optional<std::filesystem::path> sessionFolder(const host::EnvLookup& env);
  // True when the path is a folder, not a link, of this user's, with mode 0700.
  static bool isPrivateFolder(const std::filesystem::path& folder);
  // Makes the folder (mode 0700) when it is missing; then isPrivateFolder.
  static bool claimPrivateFolder(const std::filesystem::path& folder);
  // Whether the process at the other end of a connected local socket runs as `uid`.
  static bool peerRunsAs(int socket, uid_t uid);

 private:
  enum class Telling { told, notYet, failed };
  // Holds the lock in each folder, in order; at the first that is taken, lets go of all of them
  // and returns that folder.
  std::optional<std::filesystem::path> takeLocks(const std::vector<std::filesystem::path>& folders);
  // One try at handing the request to the copy that listens at `socket`.
  static Telling tell(const std::filesystem::path& socket, InstanceRequest request);
  void accept();
  void heard(InstanceRequest request);

  // The first folder whose lock this start holds, where it listens; empty when it holds none.
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  // The lock files held, one per folder.
  std::vector<int> locks_;
  bool first_ = false;
  bool told_ = false;
  int server_ = -1;
  // Watches the listening socket; the waiting connections are its children.
  std::unique_ptr<QSocketNotifier> connections_;
  std::size_t waiting_ = 0;
  std::function<void(InstanceRequest)> handler_;
};

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace orvane::platform::desktop {

std::filesystem::path SingleInstance::defaultFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    return runtime;
  // No session folder: a private one per user under the temporary directory.
  auto folder = std::filesystem::temp_directory_path() / ("orvane-" + std::to_string(::getuid()));
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

SingleInstance::SingleInstance(std::filesystem::path folder) {
  if (folder.empty()) folder = defaultFolder();
  lock_ = folder / "orvane.lock";
  socket_ = folder / "orvane.socket";
  fd_ = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Without a lock there is no telling; running twice beats not running at all.
    first_ = true;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    first_ = false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socket_.string()));
    if (socket.waitForConnected(1000)) {
      socket.write("another start\n");
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
    }
    return;
  }
  first_ = true;
  // The lock is ours, so a socket file left behind by a crash can go.
  QLocalServer::removeServer(QString::fromStdString(socket_.string()));
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      client->disconnectFromServer();
      if (onAnother_) onAnother_();
    }
  });
  server_->listen(QString::fromStdString(socket_.string()));
}

SingleInstance::~SingleInstance() {
  if (server_) {
    server_->close();
    server_.reset();
  }
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace orvane::platform::desktop

/*
 * Turns termination signals into calls on the Qt thread through a self-pipe. The signal handler
 * only starts the exit deadline and writes the signal's number as one byte to the pipe's
 * nonblocking write end. A socket notifier on the read end calls drain(), which hands each byte to
 * the handler. The process-wide write descriptor marks which instance holds the signals, and only
 * that one installs the handlers and later restores the previous ones.
 */
#include "Platform/Desktop/Linux/ExitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "Platform/Host/ExitDeadline.h"

namespace orvane::platform::desktop {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t g_writeFd = -1;
struct sigaction g_previous[3];

void onSignal(int signal) {
  // write() may change errno, and the interrupted code must find its own value afterwards.
  const int saved = errno;
  // The end's bound runs from now, however long the event loop takes to hear of it.
  host::ExitDeadline::process().begin();
  const auto byte = static_cast<unsigned char>(signal);
  if (g_writeFd >= 0) (void)!::write(g_writeFd, &byte, 1);
  errno = saved;
}

}  // namespace

void ExitSignals::endEventLoop() {
  QCoreApplication::exit(0);
}

ExitSignals::ExitSignals(std::function<void(int)> handler) : onSignal_(std::move(handler)) {
  if (!onSignal_) onSignal_ = [](int) { endEventLoop(); };
  // A second instance keeps its handler but installs nothing, so its isInstalled() is false.
  if (g_writeFd >= 0) return;  // another instance holds the signals
  if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    fds_[0] = fds_[1] = -1;
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
  g_writeFd = fds_[1];
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

ExitSignals::~ExitSignals() {
  if (!notifier_) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_writeFd = -1;
  notifier_.reset();
  ::close(fds_[0]);
  ::close(fds_[1]);
}

void ExitSignals::drain() {
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(fds_[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (onSignal_) onSignal_(bytes[i]);
    }
  }
}

}  // namespace orvane::platform::desktop

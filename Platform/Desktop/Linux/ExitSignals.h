#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace orvane::platform::desktop {

// SIGTERM, SIGINT and SIGHUP become a call on the Qt thread: the handler only begins the
// process's exit deadline (host::ExitDeadline) and writes the signal's number into a pipe that
// the event loop watches (the self-pipe), so the program ends through its ordinary path and
// puts the gamma ramps back. One at a time per process; the previous dispositions come back
// when it ends.
class ExitSignals {
 public:
  // Without a handler a signal ends the event loop at once (see endEventLoop()).
  explicit ExitSignals(std::function<void(int signal)> onSignal = nullptr);

  // Ends the application's event loop now. Not QCoreApplication::quit(): that first asks every
  // window to close, and an open alert without an escape button refuses, so the program would
  // keep running (and its ramps stay) after SIGTERM.
  static void endEventLoop();
  ~ExitSignals();
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

  bool isInstalled() const { return notifier_ != nullptr; }

 private:
  void drain();

  std::function<void(int)> onSignal_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orvane::platform::desktop

/*
 * Implements the application's lifecycle and window queries on Qt: launching calls the delegate's
 * will-finish and did-finish hooks, terminate asks the delegate before exiting, and exit records
 * the status and asks ExitSignals to end the event loop. Window lookups go through windows_,
 * taskbar listing through taskbar_.
 */
#include "Platform/Desktop/DesktopApplication.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdio>

#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Linux/ExitSignals.h"
#include "Platform/Desktop/Linux/SystemLog.h"
#include "Platform/Desktop/X11/TaskbarPresence.h"

namespace orvane::platform::desktop {

void DesktopApplication::finishLaunching(ApplicationDelegate& delegate) {
  delegate_ = &delegate;
  delegate.applicationWillFinishLaunching();
  // Skips did-finish once hasTerminated reports true after will-finish.
  if (hasTerminated()) return;
  delegate.applicationDidFinishLaunching();
}

void DesktopApplication::terminate() {
  if (hasTerminated()) return;
  const auto reply = delegate_ != nullptr ? delegate_->applicationShouldTerminate() : TerminateReply::now;
  // Any other reply leaves the exit to the delegate; without a delegate the exit is immediate.
  if (reply == TerminateReply::now) exit(0);
}

void DesktopApplication::exit(int status) {
  if (hasTerminated()) return;
  exitStatus_ = status;
  ExitSignals::endEventLoop();
}

void DesktopApplication::setActivationPolicy(ActivationPolicy policy) {
  policy_ = policy;
  // Only the Regular policy is listed in the taskbar.
  taskbar_.setListed(policy == ActivationPolicy::Regular);
}

bool DesktopApplication::isActive() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DesktopApplication::activate(bool ignoringOtherApps) {
  (void)ignoringOtherApps;
  const auto live = windows_.liveWindows();
  // Walks from the back and activates only the last listed window that is not an overlay and has a
  // Qt window; with none, nothing happens.
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    if ((*it)->isOverlay() || (*it)->qwindow() == nullptr) continue;
    (*it)->activate();
    return;
  }
}

std::vector<WindowRef> DesktopApplication::windows() const {
  std::vector<WindowRef> out;
  for (const auto& window : windows_.liveWindows()) out.push_back(window);
  return out;
}

void DesktopApplication::systemLog(std::string_view line) {
  SystemLog::notice(line);
}

void DesktopApplication::standardOutputLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed per line so a reader on a pipe gets each line as it is written.
  std::fflush(stdout);
}

}  // namespace orvane::platform::desktop

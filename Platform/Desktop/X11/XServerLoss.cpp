#include "Platform/Desktop/X11/XServerLoss.h"

#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace orvane::platform::desktop {

namespace {

std::mutex g_mutex;
std::function<void()>* g_steps = nullptr;  // while an XServerLoss lives
QtMessageHandler g_previousMessageHandler = nullptr;
XIOErrorHandler g_previousIOErrorHandler = nullptr;

// What Qt's xcb plugin says right before it ends the process, or as it finds the connection
// gone ("The X11 connection broke: I/O error (code 1)", "... broke (error 1). Did the X11
// server die?").
bool isConnectionBroken(const QString& message) {
  return message.startsWith(QLatin1String("The X11 connection broke"));
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (g_previousMessageHandler != nullptr) g_previousMessageHandler(type, context, message);
  if (type == QtWarningMsg && isConnectionBroken(message)) XServerLoss::lost("Qt's X11 connection broke");
}

int onIOError(Display*) {
  XServerLoss::lost("an Xlib connection broke");
}

void onIOErrorExit(Display*, void*) {
  XServerLoss::lost("an Xlib connection broke");
}

}  // namespace

XServerLoss::XServerLoss(std::function<void()> steps) {
  std::lock_guard lock(g_mutex);
  g_steps = new std::function<void()>(std::move(steps));
  g_previousMessageHandler = qInstallMessageHandler(onQtMessage);
  g_previousIOErrorHandler = XSetIOErrorHandler(onIOError);
}

XServerLoss::~XServerLoss() {
  std::lock_guard lock(g_mutex);
  qInstallMessageHandler(g_previousMessageHandler);
  XSetIOErrorHandler(g_previousIOErrorHandler);
  delete g_steps;
  g_steps = nullptr;
}

void XServerLoss::watch(_XDisplay* display) {
  if (display != nullptr) XSetIOErrorExitHandler(display, onIOErrorExit, nullptr);
}

void XServerLoss::lost(const char* how) {
  // Once: other threads that find the loss meanwhile wait here until the process ends.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) ::pause();
  }
  std::function<void()> steps;
  {
    std::lock_guard lock(g_mutex);
    if (g_steps != nullptr) steps = *g_steps;
  }
  // Without steps to run, as Xlib's own handling would.
  if (!steps) std::exit(kExitStatus);
  std::fprintf(stderr, "orvane: %s (the X server is gone): ending without it\n", how);
  steps();
  std::fflush(nullptr);
  // Not exit(): the destructors and exit handlers of a program that was drawing would talk to
  // the X server that is gone, and could wait for it.
  ::_exit(kExitStatus);
}

}  // namespace orvane::platform::desktop

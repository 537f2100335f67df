#include "RealWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace orvane::testing {

namespace {

Window checkWindowOn(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_WINDOW && format == 32 && count == 1) named = *reinterpret_cast<Window*>(data);
    XFree(data);
  }
  return named;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool windowManagerAnnounced(Display* display) {
  const Window check = checkWindowOn(display, DefaultRootWindow(display));
  if (check == None) return false;
  // A stale property names a window that is gone: reading it fails.
  auto* previous = XSetErrorHandler(ignoreErrors);
  const bool valid = checkWindowOn(display, check) == check;
  XSync(display, False);
  XSetErrorHandler(previous);
  return valid;
}

RealWindowManager::RealWindowManager(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (display == nullptr) return;
  // openbox runs its start-up command once it has taken the screen and runs: a window mapped
  // while it still starts may wait unmanaged until some later event.
  char folder[] = "/tmp/orvane-openbox-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    XCloseDisplay(display);
    return;
  }
  const std::string ready = std::string(folder) + "/ready";
  const std::string startup = "touch " + ready;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A test program that dies takes its window manager with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (!displayName.empty()) ::setenv("DISPLAY", displayName.c_str(), 1);
    std::vector<const char*> args{"openbox", "--sm-disable", "--startup", startup.c_str(), nullptr};
    ::execvp("openbox", const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  if (pid > 0) {
    pid_ = pid;
    // The limit only bounds a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::access(ready.c_str(), F_OK) != 0 || !windowManagerAnnounced(display)) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it could not start
        pid_ = -1;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ::unlink(ready.c_str());
  ::rmdir(folder);
  XCloseDisplay(display);
}

RealWindowManager::~RealWindowManager() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace orvane::testing

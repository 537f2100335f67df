#include "RealWindowManager.h"

#include "Platform/Desktop/X11/InputFocus.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane::testing {

RealWindowManager::RealWindowManager(const std::string& displayName) {
  platform::desktop::XDisplayHandle x(displayName);
  if (!x.isOpen()) return;
  // openbox runs its start-up command once it has taken the screen and runs: a window mapped
  // while it still starts may wait unmanaged until some later event.
  char folder[] = "/tmp/orvane-openbox-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return;
  const std::string ready = std::string(folder) + "/ready";
  const std::string startup = "touch " + ready;
  const std::vector<const char*> args{"openbox", "--sm-disable", "--startup", startup.c_str(), nullptr};
  // Its environment, made before the fork (the child of a program with threads only execs).
  const std::string display = "DISPLAY=" + displayName;
  std::vector<const char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (displayName.empty() || std::string_view(*variable).substr(0, 8) != "DISPLAY=")
      environment.push_back(*variable);
  }
  if (!displayName.empty()) environment.push_back(display.c_str());
  environment.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A test program that dies takes its window manager with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::execvpe("openbox", const_cast<char* const*>(args.data()), const_cast<char* const*>(environment.data()));
    ::_exit(127);
  }
  if (pid > 0) {
    pid_ = pid;
    // The limit only bounds a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::access(ready.c_str(), F_OK) != 0 || !platform::desktop::windowManagerRunning(x)) {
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
}

RealWindowManager::~RealWindowManager() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace orvane::testing

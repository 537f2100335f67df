#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Windows.h"
#include "Platform/Workspace.h"

namespace orvane::platform {

// The delegate's answer to a request to terminate.
enum class TerminateReply { cancel = 0, now = 1, later = 2 };

// What the application tells its delegate: once, will finish launching and then did finish
// launching; at every request to terminate, whether to terminate. Main loop only.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationWillFinishLaunching() = 0;
  virtual void applicationDidFinishLaunching() = 0;
  virtual TerminateReply applicationShouldTerminate() = 0;
};

// The running application as the system sees it: its Dock presence and activation, its
// windows, the ending of the process, and the system log and standard output. Main loop only.
class Application {
 public:
  virtual ~Application() = default;

  // Finishes launching with this delegate: it hears will-finish, then did-finish. The delegate
  // must outlive the application's use of it (until termination).
  virtual void finishLaunching(ApplicationDelegate& delegate) = 0;
  // A request to quit (the menu's Quit, the session ending): the delegate decides; "now" ends
  // the main loop and the process exits with status 0. Without a delegate it ends at once.
  virtual void terminate() = 0;
  virtual bool hasTerminated() const = 0;
  // Ends the process with this status at once, without asking the delegate.
  virtual void exit(int status) = 0;

  // Regular: a Dock icon and an application menu; accessory: neither.
  virtual ActivationPolicy activationPolicy() const = 0;
  virtual void setActivationPolicy(ActivationPolicy policy) = 0;
  virtual bool isActive() const = 0;
  virtual void activate(bool ignoringOtherApps) = 0;
  // The application's windows that are not closed, oldest first.
  virtual std::vector<WindowRef> windows() const = 0;
  // The application's name as the system shows it; nullopt when it has none.
  virtual std::optional<std::string> localizedName() const = 0;

  // A line in the system log at the default level.
  virtual void systemLog(std::string_view line) = 0;
  // A line on the process's standard output.
  virtual void standardOutputLine(std::string_view line) = 0;
};

}  // namespace orvane::platform

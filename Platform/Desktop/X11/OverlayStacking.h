#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Desktop/X11/XEventPump.h"

class QObject;

namespace orvane::platform::desktop {

// Keeps the program's overlays above the windows a window manager keeps. An overlay is left to
// no window manager (override-redirect), so no window manager keeps it on top: a window mapped
// or raised later (a settings window, an alert, another program's window) could cover it. While
// overlays are shown, the root window's children are watched, and once a managed window lies
// above an overlay, the overlays go back right above the highest such window, in their own
// order. Override-redirect windows (menus, tooltips, other programs' overlays) start nothing,
// so no one fights over the top. Main thread only.
//
// A look at the stack costs two round trips to the X server however many windows there are (the
// stack, then the kind of every window above the overlays not known yet, all asked at once), and
// examines at most kMaxExamined windows not known yet, from the top down: past them, the highest
// window left unexamined counts as a managed one, so the overlays go right above it (above every
// window not examined, managed or not, and under the examined ones, none of them managed).
// Looks follow one another by kLookInterval at least: a window that raises itself whenever it is
// covered (without a window manager) is put back under the overlays at most that often.
class OverlayStacking {
 public:
  // Far beyond the few hundred windows of a crowded desktop; any X client may map windows.
  static constexpr std::size_t kMaxExamined = 4096;
  // At most four looks a second.
  static constexpr std::chrono::milliseconds kLookInterval{250};

  explicit OverlayStacking(std::shared_ptr<XEventPump> connection);
  ~OverlayStacking();
  OverlayStacking(const OverlayStacking&) = delete;
  OverlayStacking& operator=(const OverlayStacking&) = delete;

  // The overlays on the screen now, by X window; the watch runs while there are any.
  void setOverlays(std::vector<unsigned long> windows);
  // Looks at the stack now and restacks the overlays when a managed window lies above one of
  // them; whether it did.
  bool restack();

 private:
  // What stacking needs to know of a child of the root window, asked once and then followed
  // through its events while the watch runs.
  struct Child {
    bool inputOutput = false;
    bool overrideRedirect = false;
    bool mapped = false;
    bool managed() const { return inputOutput && !overrideRedirect && mapped; }
  };
  void handleEvent(XEvent& event);
  void watch(bool on);
  void restackSoon();

  std::shared_ptr<XEventPump> connection_;
  std::uint64_t listener_ = 0;
  std::vector<unsigned long> overlays_;
  std::map<unsigned long, Child> children_;
  bool watching_ = false;
  bool restackPending_ = false;
  std::chrono::steady_clock::time_point lastLook_{};
  bool saidCapped_ = false;
  std::unique_ptr<QObject> context_;
};

}  // namespace orvane::platform::desktop

/*
 * Mirrors the real desktop screens into simulated displays that the desktop platform uses for
 * three roles. Real EDR requesters drive them. The constructor mirrors once, and again on each
 * real screen-parameters change. attach moves the requester probe and the change callback from one
 * window system to another.
 */
#include "Orvane/App/SimulatedDisplays.h"

#include <algorithm>

#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"

namespace orvane {

using platform::ScreenParametersChange;
using platform::desktop::DesktopScreens;
using platform::desktop::DesktopWindows;
using platform::desktop::DesktopWindowsHub;

platform::desktop::DisplayStandInFactory SimulatedDisplays::factory() {
  return [](platform::MainLoop& main, platform::Clock& clock, DesktopScreens& real) {
    auto simulated = std::make_shared<SimulatedDisplays>(main, clock, real);
    auto& displays = simulated->displays();
    return platform::desktop::DisplayStandIn{
        simulated, displays, displays, displays,
        [weak = std::weak_ptr<SimulatedDisplays>(simulated)](DesktopWindows* windows) {
          if (auto s = weak.lock()) s->attach(windows);
        }};
  };
}

SimulatedDisplays::SimulatedDisplays(platform::MainLoop& main, platform::Clock& clock, DesktopScreens& real)
    : real_(real), displays_(main, clock, trace_) {
  // Neither the trace nor the displays keep their records, so a long desktop session does not pile
  // them up.
  trace_.setKeepsEntries(false);
  displays_.setKeepsHistory(false);
  mirror();
  realChanges_ = real_.observeScreenParameters([this](const ScreenParametersChange&) { mirror(); });
}

SimulatedDisplays::~SimulatedDisplays() {
  attach(nullptr);
}

DesktopWindows* SimulatedDisplays::liveWindows() const {
  const auto hub = windows_.lock();
  return hub ? hub->owner : nullptr;
}

void SimulatedDisplays::attach(DesktopWindows* windows) {
  // The previous window system is detached first so that it stops calling back into these
  // displays.
  if (auto* old = liveWindows()) old->setEdrRequestersChanged(nullptr);
  windows_ = windows != nullptr ? windows->hub() : std::weak_ptr<DesktopWindowsHub>();
  if (windows == nullptr) {
    displays_.setRequesterProbe(nullptr);
    return;
  }
  displays_.setRequesterProbe([this](const sim::SimScreen& screen) {
    auto* live = liveWindows();
    return live != nullptr && live->hasEdrRequester(screen.frame());
  });
  // Refreshing right after attaching takes in requesters that were shown before the attach.
  windows->setEdrRequestersChanged([this] { displays_.refreshEdr(); });
  displays_.refreshEdr();
}

void SimulatedDisplays::mirror() {
  const auto screens = real_.screens();
  // Gone: simulated displays whose real screen went.
  for (const auto& simulated : std::vector<sim::SimScreenRef>(displays_.connected())) {
    const auto id = simulated->displayId();
    const bool present = std::any_of(screens.begin(), screens.end(), [&](const auto& s) { return s->displayId() == id; });
    if (!present) displays_.remove(simulated);
  }
  bool first = true;
  for (const auto& s : screens) {
    const auto id = s->displayId();
    // A screen without an id is not mirrored, and it also leaves `first` set, so the next screen
    // that has an id can still be built in.
    if (!id) continue;
    if (auto simulated = displays_.screen(*id)) {
      if (simulated->frame() != s->frame() || simulated->visibleFrame() != s->visibleFrame())
        displays_.setFrame(simulated, s->frame(), s->visibleFrame());
      if (simulated->localizedName() != s->localizedName()) displays_.rename(simulated, s->localizedName());
    } else {
      // Only a new screen that comes first in this pass, while no display is connected, becomes
      // the built-in panel. E.g. at start with two screens, the first is built in and the second
      // is a Pro Display.
      auto spec = first && displays_.connected().empty() ? sim::ScreenSpec::builtInXdr(*id, s->frame())
                                                          : sim::ScreenSpec::proDisplayXdr(*id, s->frame());
      spec.name = s->localizedName();
      spec.visibleFrame = s->visibleFrame();
      spec.scale = s->backingScaleFactor();
      displays_.add(std::move(spec));
    }
    first = false;
  }
}

}  // namespace orvane

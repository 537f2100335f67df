/*
 * Creates the desktop's windows and views, looks images up by name in the resource folders, and
 * answers questions about the live windows: which screen a frame belongs to, whether overlays may
 * show, which windows ask for extended range, how overlays stay stacked, and where the keyboard
 * goes back as a window closes. Windows are held only weakly, so the list reports those still
 * owned elsewhere and not closed. Every view and window shares one hub whose owner pointer is set
 * here and cleared in the destructor, so anything outliving this object finds it null.
 */
#include "Platform/Desktop/Ui/DesktopWindows.h"

#include <algorithm>
#include <array>

#include <QWindow>

#include "Platform/Desktop/X11/CompositorWatch.h"
#include "Platform/Desktop/X11/InputFocus.h"
#include "Platform/Desktop/X11/OverlayStacking.h"
#include "Platform/Desktop/Ui/DesktopImage.h"
#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "Platform/Desktop/Linux/SystemLog.h"

namespace orvane::platform::desktop {

DesktopWindows::DesktopWindows(Screens& screens, XDisplayHandle& x, std::filesystem::path resources,
                               TaskbarPresence* taskbar)
    : screens_(screens),
      x_(x),
      resources_(std::move(resources)),
      taskbar_(taskbar),
      hub_(std::make_shared<DesktopWindowsHub>()) {
  hub_->owner = this;
}

DesktopWindows::~DesktopWindows() {
  hub_->owner = nullptr;
}

WindowRef DesktopWindows::createWindow(const WindowInit& init) {
  Rect frame = init.contentRect;
  // The content rect is relative to the given screen: a rect at (10, 20) on a screen whose frame
  // starts at x 1920 gives a frame at x 1930, y 20 plus the screen's y.
  if (init.screen) frame = frame.offsetBy(init.screen->frame().x, init.screen->frame().y);
  auto window = std::make_shared<DesktopWindow>(hub_, init, frame);
  // Expired entries are pruned at each creation, so the list does not keep growing with windows
  // already destroyed.
  std::erase_if(windows_, [](const auto& weak) { return weak.expired(); });
  windows_.push_back(window);
  return window;
}

ViewRef DesktopWindows::makeView(const Rect& frame) {
  return std::make_shared<DesktopView>(hub_, DesktopView::Kind::Plain, frame);
}

ViewRef DesktopWindows::makeImageView(const Rect& frame, ImageRef image) {
  return std::make_shared<DesktopView>(hub_, DesktopView::Kind::Image, frame, std::move(image));
}

std::shared_ptr<GpuLayerView> DesktopWindows::makeLayerView(const Rect& frame) {
  return std::make_shared<DesktopView>(hub_, DesktopView::Kind::GpuLayer, frame);
}

ImageRef DesktopWindows::findImage(std::string_view name, const std::vector<std::filesystem::path>& folders) {
  // Names with a slash or a leading dot are refused, so a name stays a plain file name inside the
  // given folders.
  if (name.empty() || name.find('/') != std::string_view::npos || name.starts_with(".")) return nullptr;
  for (const auto& folder : folders) {
    // Folders are tried in the order given, .svg before .png in each; a file that exists but fails
    // to load falls through to the next candidate.
    for (const char* extension : std::array{".svg", ".png"}) {
      const auto file = folder / (std::string(name) + extension);
      std::error_code ec;
      // The error-code overload makes an unreadable path count as missing instead of throwing.
      if (!std::filesystem::is_regular_file(file, ec)) continue;
      if (auto image = DesktopImage::load(std::string(name), file)) return image;
    }
  }
  return nullptr;
}

ImageRef DesktopWindows::imageNamed(std::string_view name) {
  return findImage(name, {resources_ / "images"});
}

ImageRef DesktopWindows::bundleImage(std::string_view name) {
  // Unlike imageNamed, this tries the resources root first, then its images folder.
  return findImage(name, {resources_, resources_ / "images"});
}

ScreenRef DesktopWindows::screenFor(const Rect& frame) const {
  ScreenRef best;
  double bestArea = 0;
  for (const auto& s : screens_.screens()) {
    const double area = frame.intersection(s->frame()).area();
    // The strict comparison lets the first screen keep a tie, and leaves a frame that overlaps no
    // screen with null.
    if (area > bestArea) {
      bestArea = area;
      best = s;
    }
  }
  return best;
}

bool DesktopWindows::overlaysCanBeShown() {
  // A test override, when set, decides in place of what the X display reports.
  const bool running = compositorOverride_.value_or(compositorRunning(x_));
  if (!running) {
    SystemLog::noticeOnce("no-compositor",
                          "no compositing manager is running, so Orvane's overlay windows (the brightness "
                          "indicator, Eclipse, the ring light) are not shown: without one they would be "
                          "drawn opaque black");
  }
  return running;
}

void DesktopWindows::refreshWanted() {
  for (const auto& window : liveWindows()) {
    // Only windows that were asked to show but are not on screen are refreshed.
    if (window->isWanted() && !window->isVisible()) window->refresh();
  }
}

std::vector<std::shared_ptr<DesktopWindow>> DesktopWindows::liveWindows() const {
  std::vector<std::shared_ptr<DesktopWindow>> out;
  for (const auto& weak : windows_) {
    if (auto w = weak.lock(); w && !w->isClosed()) out.push_back(std::move(w));
  }
  return out;
}

bool DesktopWindows::hasEdrRequester(const Rect& screenFrame) const {
  for (const auto& w : liveWindows()) {
    // A window counts only while it is visible and its frame overlaps this screen's frame.
    if (!w->isVisible() || w->frame().intersection(screenFrame).isEmpty()) continue;
    if (auto view = w->desktopContentView(); view && view->requestsExtendedRange()) return true;
  }
  return false;
}

void DesktopWindows::keepOverlaysOnTop(std::shared_ptr<XEventPump> connection) {
  // A null connection drops the stacking helper; the call below applies the current overlays at
  // once.
  overlayStacking_ = connection ? std::make_unique<OverlayStacking>(std::move(connection)) : nullptr;
  overlaysMayHaveChanged();
}

void DesktopWindows::overlaysMayHaveChanged() {
  if (!overlayStacking_) return;
  std::vector<unsigned long> overlays;
  for (const auto& window : liveWindows()) {
    // qwindow() is asked only of visible windows, whose X11 window exists.
    if (window->isOverlay() && window->isVisible()) overlays.push_back(window->qwindow()->winId());
  }
  overlayStacking_->setOverlays(std::move(overlays));
}

unsigned long DesktopWindows::inputFocusOutside(const QWindow& window) {
  const unsigned long focus = inputFocus(x_);
  // Returns 0 when the focus is already inside this window, so there is nothing to give back
  // later.
  return focusIsWithin(x_, focus, window.winId()) ? 0 : focus;
}

void DesktopWindows::returnInputFocus(const QWindow& closing, unsigned long focusBefore) {
  // A window manager hands the focus on itself.
  if (!focusIsWithin(x_, inputFocus(x_), closing.winId()) || windowManagerRunning(x_)) return;
  giveInputFocus(x_, focusBefore);
}

void DesktopWindows::edrRequestersMayHaveChanged() {
  if (edrChanged_) edrChanged_();
}

}  // namespace orvane::platform::desktop

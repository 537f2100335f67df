/*
 * Simulates windows, views and images. Windows and views reach SimWindows through a shared hub
 * whose owner pointer is nulled when SimWindows is destroyed, so every step that touches the loop,
 * trace or displays checks it first. Changes that can affect extended dynamic range call the
 * displays' refreshEdr, and the displays ask back through the requester probe, which walks each
 * visible window's view tree via requestsEdr.
 */
#include "Platform/Sim/SimWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "Platform/SavedFrameString.h"

namespace orvane::sim {

// ---- SimView ----------------------------------------------------------------------------

SimView::SimView(std::shared_ptr<SimWindowsHub> hub, Kind kind, Rect frame)
    : hub_(std::move(hub)), kind_(kind), frame_(frame) {
  // Failure and GPU flags are copied at creation, so changing them later affects only views made
  // afterwards.
  if (hub_->owner != nullptr) {
    layerFails_ = hub_->owner->layerCreationFails_;
    if (kind_ == Kind::GpuLayer) hasCommandQueue_ = hub_->owner->gpuAvailable_;
  }
  // Only GPU layer views want a layer. They keep a command queue only when the GPU is available
  // and layer creation does not fail.
  if (kind_ == Kind::GpuLayer) {
    wantsLayer_ = true;
    hasCommandQueue_ = hasCommandQueue_ && !layerFails_;
  } else {
    hasCommandQueue_ = false;
  }
}

// Subviews may outlive this view, so their back pointer is cleared and they drop their window
// without any handlers running.
SimView::~SimView() {
  for (auto& sub : subviews_) {
    sub->superview_ = nullptr;
    sub->forgetWindow();
  }
}

void SimView::changed() const {
  if (hub_->owner != nullptr) hub_->owner->displays_.refreshEdr();
}

void SimView::setFrame(const Rect& frame) {
  frame_ = frame;
  if (layoutHandler_) layoutHandler_();
}

// Each call takes at most one queued pair of sizes; once the queue is empty, the last sizes stay.
// Each subview consumes its own queue.
void SimView::layoutSubtreeIfNeeded() {
  ++layoutCount_;
  if (!sizesAfterLayout_.empty()) {
    std::tie(fittingSize_, intrinsicSize_) = sizesAfterLayout_.front();
    sizesAfterLayout_.pop_front();
  }
  for (auto& sub : subviews_) sub->layoutSubtreeIfNeeded();
}

void SimView::sizesAfterLayout(std::vector<std::pair<Size, Size>> fittingAndIntrinsic) {
  sizesAfterLayout_.assign(fittingAndIntrinsic.begin(), fittingAndIntrinsic.end());
}

void SimView::contentSizeChanged(Size size) {
  fittingSize_ = size;
  intrinsicSize_ = size;
  if (sizeRequestHandler_) sizeRequestHandler_(size);
}

// The alpha jumps to the target at once. Only the record of the animation, started at the loop's
// current time (0 without an owner), shows that it is running.
void SimView::animateAlpha(double target, Ticks duration) {
  const Ticks now = hub_->owner != nullptr ? hub_->owner->loop_.monotonic() : Ticks{0};
  lastAnimation_ = AlphaAnimation{alpha_, target, duration, now};
  alpha_ = target;
}

// The animation counts as running while now is before start plus duration, so a zero duration
// never counts.
bool SimView::isAnimating() const {
  if (!lastAnimation_ || hub_->owner == nullptr) return false;
  return hub_->owner->loop_.monotonic() < lastAnimation_->startedAt + lastAnimation_->duration;
}

// Non-sim views and the view itself are ignored. The view leaves any old parent first, so it has
// one superview, and then takes this view's window.
void SimView::addSubview(platform::ViewRef view) {
  auto sub = std::dynamic_pointer_cast<SimView>(view);
  if (!sub || sub.get() == this) return;
  sub->removeFromSuperview();
  sub->superview_ = this;
  subviews_.push_back(sub);
  sub->setWindow(window_);
  changed();
}

// Leaving the parent also means leaving its window, so the moved handler hears a null window.
void SimView::removeFromSuperview() {
  if (superview_ == nullptr) return;
  auto self = shared_from_this();  // keep alive while detaching
  auto& siblings = superview_->subviews_;
  std::erase(siblings, self);
  superview_ = nullptr;
  setWindow(nullptr);
  changed();
}

std::vector<platform::ViewRef> SimView::subviews() const {
  return {subviews_.begin(), subviews_.end()};
}

platform::Window* SimView::window() const {
  return window_;
}

// Subviews are always updated, but handlers fire only when this view's window changes. The moved
// handler gets the new window (null on leaving), and the layout handler runs only on joining a
// window.
void SimView::setWindow(SimWindow* window) {
  const bool moved = window_ != window;
  window_ = window;
  for (auto& sub : subviews_) sub->setWindow(window);
  if (!moved) return;
  if (movedHandler_) movedHandler_(window);
  if (window != nullptr && layoutHandler_) layoutHandler_();
}

// Clears the window down the tree without running handlers, for destructors whose handler owners
// may already be gone.
void SimView::forgetWindow() {
  window_ = nullptr;
  for (auto& sub : subviews_) sub->forgetWindow();
}

void SimView::configureLayer(const platform::LayerConfig& config) {
  layerConfig_ = config;
  changed();
}

// Checks fail in this order: not a GPU layer, no queue, no owner, a drawable smaller than 1x1, the
// view's own fail counter, then the shared one. With one failure queued in each counter, the first
// frame uses the view's, the second uses the shared one, and the third presents.
bool SimView::presentClear(const Rgba& clear, std::string_view commandBufferLabel) {
  const bool owned = hub_->owner != nullptr;
  bool ok = kind_ == Kind::GpuLayer && hasCommandQueue_ && owned;
  // No drawable for an empty drawable size.
  ok = ok && drawableSize_.width >= 1 && drawableSize_.height >= 1;
  if (ok && failNext_ > 0) {
    --failNext_;
    ok = false;
  }
  if (ok && hub_->owner->takeFrameFailure()) ok = false;
  if (!ok) {
    ++failedFrames_;
    return false;
  }
  const bool wasRequesting = presentsExtendedRange();
  ++presentedCount_;
  if (recent_.size() == kRecentFrames) recent_.pop_front();
  recent_.push_back({clear, std::string(commandBufferLabel), drawableSize_, hub_->owner->loop_.monotonic()});
  // This flag is sticky: one channel above 1.0 in any frame keeps the view presenting extended
  // range for as long as the layer config asks for it.
  presentedAboveOne_ = presentedAboveOne_ || clear.red > 1.0 || clear.green > 1.0 || clear.blue > 1.0;
  // Displays refresh only on the change into extended range, not on every frame.
  if (!wasRequesting && presentsExtendedRange()) changed();
  return true;
}

bool SimView::presentsExtendedRange() const {
  // Once a frame above 1.0 was shown, the layer holds extended-range content.
  return layerConfig_.wantsExtendedDynamicRangeContent && presentedAboveOne_;
}

// True for extended-range content, for any attached player (only ReadyToPlay ones when the screen
// requires it), or for any subview that passes the same test.
bool SimView::requestsEdr(bool videoNeedsReadyStatus) const {
  if (presentsExtendedRange()) return true;
  for (const auto& p : players_) {
    if (!videoNeedsReadyStatus || p.player->status() == platform::PlayerStatus::ReadyToPlay) return true;
  }
  return std::any_of(subviews_.begin(), subviews_.end(),
                     [&](const auto& sub) { return sub->requestsEdr(videoNeedsReadyStatus); });
}

// ---- SimWindow --------------------------------------------------------------------------

SimWindow::SimWindow(std::shared_ptr<SimWindowsHub> hub, int serial, const platform::WindowInit& init,
                     Rect contentRect)
    : hub_(std::move(hub)), serial_(serial), init_(init), frame_(contentRect) {
  // Example: a titled window with 800x600 content and a 28-high bar gets a frame 628 high, while
  // an untitled one stays 600.
  props_.styleMask = init.styleMask;
  if (hub_->owner != nullptr) titleBarHeight_ = hub_->owner->titleBarHeight_;
  // A title bar sits above the content rectangle.
  frame_.height += titleBarHeight();
  // Every new window comes with a content view the size of its content rectangle.
  content_ = std::make_shared<SimView>(hub_, SimView::Kind::Plain,
                                       Rect{0, 0, contentRect.width, contentRect.height});
  content_->window_ = this;
}

SimWindow::~SimWindow() {
  // No handlers run here: whoever set them may be gone already.
  if (content_) content_->forgetWindow();
}

// A window without an identifier is labelled by its creation number, e.g. "#3".
std::string SimWindow::label() const {
  if (!identifier_.empty()) return identifier_;
  std::string label = "#";
  label += std::to_string(serial_);
  return label;
}

void SimWindow::changed() const {
  if (hub_->owner != nullptr) hub_->owner->displays_.refreshEdr();
}

void SimWindow::setIdentifier(std::string identifier) {
  identifier_ = std::move(identifier);
  if (hub_->owner != nullptr) hub_->owner->trace_.record("win.id " + label());
}

// The content view is resized to the content rectangle at origin 0,0, which runs its layout
// handler.
void SimWindow::setFrame(const Rect& frame, bool display) {
  frame_ = frame;
  if (display) ++displayCount_;
  if (hub_->owner != nullptr) hub_->owner->trace_.record("win.frame " + label());
  const Rect content = contentRectForFrameRect(frame);
  if (content_) content_->setFrame({0, 0, content.width, content.height});
  changed();
}

double SimWindow::titleBarHeight() const {
  return (props_.styleMask & platform::kStyleMaskTitled) != 0 ? titleBarHeight_ : 0;
}

// The bar is clamped to the frame's height, with negative heights counting as 0. A titled frame 10
// high with a 28 bar gets content 0 high, not -18.
Rect SimWindow::contentRectForFrameRect(const Rect& frame) const {
  const double bar = std::min(titleBarHeight(), std::max(frame.height, 0.0));
  return {frame.x, frame.y, frame.width, frame.height - bar};
}

// The size is traced rounded (799.6x600.4 as "800x600"). The origin stays, the bar is added back,
// and setFrame then traces win.frame.
void SimWindow::setContentSize(const Size& size) {
  if (hub_->owner != nullptr) {
    hub_->owner->trace_.record("win.contentSize " + label() + " " + std::to_string(std::lround(size.width)) + "x" +
                               std::to_string(std::lround(size.height)));
  }
  setFrame({frame_.x, frame_.y, size.width, size.height + titleBarHeight()}, true);
}

// The order and trace entry are recorded even when nothing else happens; a closed window that is
// released when closed cannot come back.
void SimWindow::makeKeyAndOrderFront() {
  orders_.push_back("key");
  if (hub_->owner != nullptr) hub_->owner->trace_.record("win.front " + label());
  if (closed_ && props_.releasedWhenClosed) return;
  reopen();
  visible_ = true;
  changed();
}

void SimWindow::orderFrontRegardless() {
  orders_.push_back("regardless");
  if (hub_->owner != nullptr) hub_->owner->trace_.record("win.frontRegardless " + label());
  if (closed_ && props_.releasedWhenClosed) return;
  reopen();
  visible_ = true;
  changed();
}

// Reattaching the content view runs its moved and layout handlers.
void SimWindow::reopen() {
  if (!closed_) return;
  closed_ = false;
  if (content_) content_->setWindow(this);
}

void SimWindow::orderOut() {
  visible_ = false;
  changed();
}

// Every call is traced, and a repeated call stops right after its trace entry.
void SimWindow::close() {
  if (hub_->owner != nullptr) hub_->owner->trace_.record("win.close " + label());
  if (closed_) return;
  closed_ = true;
  visible_ = false;
  // The content view leaves the window: whatever it runs for the window (a render timer)
  // hears that it moved to no window. A screen's button that closed its window is still inside
  // its click: the view (with the screen's model) goes at the next turn of the main loop.
  if (auto view = std::move(content_)) {
    view->setWindow(nullptr);
    if (hub_->owner != nullptr) hub_->owner->loop_.post([view] {});
  }
  changed();
}

// The handler is copied before it runs, so it survives replacing itself. It cannot veto: the
// window closes afterwards unless the handler already closed it.
void SimWindow::performClose() {
  if (closed_) return;
  if (content_ && content_->closeRequestHandler_) {
    const auto handler = content_->closeRequestHandler_;
    handler();
  }
  if (!closed_) close();
}

platform::ScreenRef SimWindow::screen() const {
  if (hub_->owner == nullptr) return nullptr;
  return hub_->owner->screenFor(frame_);
}

double SimWindow::backingScaleFactor() const {
  if (auto s = screen()) return s->backingScaleFactor();
  if (hub_->owner != nullptr) {
    if (auto main = hub_->owner->displays_.mainScreen()) return main->backingScaleFactor();
  }
  return 1.0;
}

std::string SimWindow::savedFrameString() const {
  Rect screenRect;
  if (auto s = screen()) {
    screenRect = s->visibleFrame();
  } else if (hub_->owner != nullptr) {
    if (auto main = hub_->owner->displays_.mainScreen()) screenRect = main->visibleFrame();
  }
  return platform::savedFrameString(frame_, screenRect);
}

// Traced even when the view is unchanged. The new view leaves its superview and any other window,
// is sized to the content rectangle, and joins only an open window; a closed window attaches it on
// reopen.
void SimWindow::setContentView(platform::ViewRef view) {
  if (hub_->owner != nullptr) hub_->owner->trace_.record("win.content " + label());
  auto next = std::dynamic_pointer_cast<SimView>(view);
  if (next == content_) return;
  if (auto old = std::move(content_)) old->setWindow(nullptr);
  if (next) {
    next->removeFromSuperview();
    if (next->window_ != nullptr && next->window_ != this) {
      next->window_->content_.reset();  // a view has one window
    }
    const Rect content = contentRectForFrameRect(frame_);
    next->frame_ = {0, 0, content.width, content.height};
    content_ = next;
    if (!closed_) next->setWindow(this);
  }
  changed();
}

// ---- SimWindows -------------------------------------------------------------------------

SimWindows::SimWindows(SimMainLoop& loop, SimDisplays& displays, SimTrace& trace)
    : loop_(loop), displays_(displays), trace_(trace), hub_(std::make_shared<SimWindowsHub>()) {
  // The owner is set first so the hub can reach back; the probe lets the displays ask which
  // screens have an EDR requester.
  hub_->owner = this;
  namedImages_["orvane-icon-colored"] = Size{512, 512};
  displays_.setRequesterProbe([this](const SimScreen& screen) { return hasRequester(screen); });
}

// Clearing the probe and the owner stops surviving windows and views from calling into this
// object.
SimWindows::~SimWindows() {
  displays_.setRequesterProbe(nullptr);
  hub_->owner = nullptr;
}

// The serial is the count of windows ever made plus one, closed ones included, so numbers are
// never reused.
platform::WindowRef SimWindows::createWindow(const platform::WindowInit& init) {
  Rect frame = init.contentRect;
  if (init.screen) frame = frame.offsetBy(init.screen->frame().x, init.screen->frame().y);
  trace_.record(init.kind == platform::WindowKind::Floater ? "win.create floater" : "win.create");
  auto window = std::make_shared<SimWindow>(hub_, static_cast<int>(windows_.size()) + 1, init, frame);
  windows_.push_back(window);
  return window;
}

platform::ViewRef SimWindows::makeView(const Rect& frame) {
  return std::make_shared<SimView>(hub_, SimView::Kind::Plain, frame);
}

platform::ViewRef SimWindows::makeImageView(const Rect& frame, platform::ImageRef image) {
  auto view = std::make_shared<SimView>(hub_, SimView::Kind::Image, frame);
  view->setImage(std::move(image));
  return view;
}

platform::ImageRef SimWindows::imageNamed(std::string_view name) {
  ++imageLookups_;
  if (auto it = namedImages_.find(name); it != namedImages_.end())
    return std::make_shared<SimImage>(std::string(name), it->second);
  return nullptr;
}

platform::ImageRef SimWindows::bundleImage(std::string_view name) {
  ++imageLookups_;
  if (auto it = bundleImages_.find(name); it != bundleImages_.end())
    return std::make_shared<SimImage>(std::string(name), it->second);
  return nullptr;
}

void SimWindows::setNamedImage(std::string name, std::optional<Size> size) {
  if (size) {
    namedImages_[std::move(name)] = *size;
  } else {
    namedImages_.erase(name);
  }
}

void SimWindows::setBundleImage(std::string name, std::optional<Size> size) {
  if (size) {
    bundleImages_[std::move(name)] = *size;
  } else {
    bundleImages_.erase(name);
  }
}

std::shared_ptr<platform::GpuLayerView> SimWindows::makeLayerView(const Rect& frame) {
  return std::make_shared<SimView>(hub_, SimView::Kind::GpuLayer, frame);
}

bool SimWindows::takeFrameFailure() {
  if (failNextFrames_ <= 0) return false;
  --failNextFrames_;
  return true;
}

std::vector<SimWindowRef> SimWindows::liveWindows() const {
  std::vector<SimWindowRef> out;
  for (const auto& w : windows_) {
    if (!w->isClosed()) out.push_back(w);
  }
  return out;
}

std::vector<SimWindowRef> SimWindows::windowsOn(DisplayId id) const {
  std::vector<SimWindowRef> out;
  for (const auto& w : windows_) {
    if (w->isClosed()) continue;
    if (auto s = w->screen(); s && s->displayId() == id) out.push_back(w);
  }
  return out;
}

// Windows are searched newest first: the newest open match wins, otherwise the newest closed one,
// otherwise null.
SimWindowRef SimWindows::windowByIdentifier(std::string_view identifier) const {
  SimWindowRef closed;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if ((*it)->identifier() != identifier) continue;
    if (!(*it)->isClosed()) return *it;
    if (!closed) closed = *it;
  }
  return closed;
}

// The largest overlap wins, and only with an area above 0. Ties keep the earlier screen, and a
// frame off every screen gets null.
platform::ScreenRef SimWindows::screenFor(const Rect& frame) const {
  platform::ScreenRef best;
  double bestArea = 0;
  for (const auto& s : displays_.connected()) {
    const double area = frame.intersection(s->frame()).area();
    if (area > bestArea) {
      bestArea = area;
      best = s;
    }
  }
  return best;
}

// Any visible window touching the screen counts, not only those mostly on it, so a window spanning
// two screens requests EDR on both.
bool SimWindows::hasRequester(const SimScreen& screen) const {
  const bool needsReady = screen.spec().edr.videoNeedsReadyStatus;
  for (const auto& w : windows_) {
    if (!w->isVisible()) continue;
    if (w->frame().intersection(screen.frame()).isEmpty()) continue;
    if (auto view = w->simContentView(); view && view->requestsEdr(needsReady)) return true;
  }
  return false;
}

}  // namespace orvane::sim

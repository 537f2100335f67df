/*
 * Opens the shell's modal windows on the screen under the mouse and sizes them to their content.
 * presentFittedWindow builds a FittedModalWindow from a ModalWindowKind, sets its properties and
 * content, fits and centres it, shows it, then posts a second fit for a later main-loop turn on
 * whichever screen the window is then on.
 */
#include "Orvane/Shell/ModalWindowPresenter.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Half-open, as screen frames contain points.
bool holds(const platform::Rect& r, platform::Point p) {
  // A point on an edge shared by two screens belongs only to the screen whose frame starts there.
  return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool contains(const platform::Rect& outer, const platform::Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

// A side of 2 or less, or 20000 or more, is rejected, so that measurement falls through to the
// next source.
bool usable(platform::Size size) {
  return size.width > 2 && size.width < 20000 && size.height > 2 && size.height < 20000;
}

}  // namespace

ModalWindowKind ModalWindowKind::support() {
  return {ScreenKind::support, "Support", platform::kStyleMaskTitled | platform::kStyleMaskClosable, {900, 600},
          platform::kWindowLevelNormal + 1, false};
}

ModalWindowKind ModalWindowKind::onboarding() {
  return {ScreenKind::onboarding, "Onboarding", platform::kStyleMaskClosable, {800, 600},
          platform::kWindowLevelFloating, true};
}

ModalWindowKind ModalWindowKind::whatsNew() {
  return {ScreenKind::whatsNew, "Onboarding", platform::kStyleMaskClosable, {800, 600},
          platform::kWindowLevelFloating, true};
}

ModalWindowPresenter::ModalWindowPresenter(platform::WindowSystem& windows, platform::Screens& screens,
                                           platform::MainLoop& main, std::function<platform::Point()> mouseLocation)
    : windows_(windows), screens_(screens), main_(main), mouseLocation_(std::move(mouseLocation)) {}

platform::ScreenRef ModalWindowPresenter::screenUnderMouse() const {
  const auto all = screens_.screens();
  if (mouseLocation_) {
    const platform::Point mouse = mouseLocation_();
    for (const auto& screen : all) {
      if (holds(screen->frame(), mouse)) return screen;
    }
  }
  // Without a mouse source, or with the mouse on no screen, the main screen is used, then the
  // first screen, then null.
  if (auto main = screens_.mainScreen()) return main;
  return all.empty() ? nullptr : all.front();
}

std::optional<platform::Size> ModalWindowPresenter::idealContentSize(platform::View& view) {
  if (const auto fitting = view.fittingSize(); usable(fitting)) return fitting;
  if (const auto intrinsic = view.intrinsicContentSize(); usable(intrinsic)) return intrinsic;
  return std::nullopt;
}

void ModalWindowPresenter::fitWindow(FittedModalWindow& fitted, const platform::ScreenRef& screen,
                                     platform::Size defaultSize, bool forceCentre) {
  platform::Window& window = *fitted.window();
  const auto content = window.contentView();
  if (!content) return;
  content->layoutSubtreeIfNeeded();

  const platform::Rect frame = window.frame();
  // Example: visible height 900 and a chrome of 28 cap the content height at 872, so the whole
  // frame fits.
  const double chrome = frame.height - window.contentRectForFrameRect(frame).height;
  const platform::Rect v =
      screen ? screen->visibleFrame() : platform::Rect{0, 0, defaultSize.width, defaultSize.height + std::max(chrome, 0.0)};

  platform::Size target = idealContentSize(*content).value_or(defaultSize);
  // The caps never fall below 200 by 120; a frame larger than the visible area is shrunk by the
  // centring below.
  const double capW = std::max(v.width, 200.0);
  const double capH = std::max(chrome >= 0 ? v.height - chrome : v.height, 120.0);
  target.width = std::min(capW, target.width);
  target.height = std::min(capH, target.height);

  const platform::Size current = window.contentRectForFrameRect(frame).size();
  bool resized = false;
  if (std::abs(current.width - target.width) > 1 || std::abs(current.height - target.height) > 1) {
    fitted.setContentSize(target);
    resized = true;
  }
  const platform::Rect placed = window.frame();
  // An unresized window already inside the visible frame stays where it is unless centring is
  // forced, so the deferred fit does not move it.
  if (!resized && contains(v, placed) && !forceCentre) return;

  const double width = std::min(placed.width, v.width);
  const double height = std::min(placed.height, v.height);
  double x = v.minX() + v.width / 2 - width / 2;
  double y = v.minY() + v.height / 2 - height / 2;
  // Width and height were capped to v first, so the clamp keeps the whole frame inside v.
  x = std::min(v.maxX() - width, std::max(x, v.minX()));
  y = std::min(v.maxY() - height, std::max(y, v.minY()));
  const platform::Rect centred{x, y, width, height};
  if (centred != placed) window.setFrame(centred, true);
}

std::shared_ptr<FittedModalWindow> ModalWindowPresenter::presentFittedWindow(platform::ViewRef content,
                                                                             const ModalWindowKind& kind) {
  const platform::ScreenRef screen = screenUnderMouse();
  const platform::Rect v = screen ? screen->visibleFrame() : platform::Rect{};
  platform::WindowInit init;
  // As the system takes it: relative to the screen's origin. On a screen away from the origin
  // this starts off-screen; the forced centring below puts it right.
  init.contentRect = {v.minX() + v.width / 2, v.minY() + v.height / 2, 1, 1};
  init.styleMask = kind.styleMask;
  init.screen = screen;
  auto fitted = std::make_shared<FittedModalWindow>(windows_, screens_, init);
  platform::Window& window = *fitted->window();

  auto props = window.props();
  props.title = kind.title;
  props.opaque = false;
  props.alphaValue = 1.0;
  props.movableByWindowBackground = true;
  props.level = platform::kWindowLevelModalPanel;
  props.releasedWhenClosed = false;
  if (kind.clearBackground) props.backgroundColor = platform::Rgba::clear();
  props.level = kind.level;
  window.setProps(props);

  fitted->setContentView(std::move(content));
  fitWindow(*fitted, screen, kind.defaultContentSize, true);
  window.makeKeyAndOrderFront();

  std::weak_ptr<FittedModalWindow> weak = fitted;
  // Holds only a weak pointer, so nothing happens if the window was released before this runs; the
  // window's own screen wins over the one chosen at opening.
  main_.post([weak, screen, defaultSize = kind.defaultContentSize] {
    auto again = weak.lock();
    if (!again) return;
    platform::ScreenRef own = again->window()->screen();
    fitWindow(*again, own ? own : screen, defaultSize, false);
  });
  return fitted;
}

}  // namespace orvane

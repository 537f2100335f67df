/*
 * Tests how the presenter opens a fitted modal window. It sizes the window from the view's fitting
 * size, then its intrinsic size, then the kind's default. It caps that size to the visible frame
 * of the screen under the pointer and centres the window there. A second fitting runs on the next
 * run-loop turn through a weak reference, which catches content that sizes itself late and skips a
 * window already gone. The fixture holds one simulated Mac and a presenter whose pointer reads
 * mouse, set by useScreen to the middle of the visible area.
 */
#include "Orvane/Shell/ModalWindowPresenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Platform/Sim/SimMac.h"

namespace orvane {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// The presenter works on platform view references. The cast reaches the simulated view so tests
// can set its sizes.
std::shared_ptr<sim::SimView> simView(const platform::ViewRef& view) {
  return std::dynamic_pointer_cast<sim::SimView>(view);
}

// One screen whose visible area is `visible`; the pointer in its middle.
class PresenterTest : public ::testing::Test {
 protected:
  void useScreen(Rect frame, Rect visible) {
    sim::ScreenSpec spec = sim::ScreenSpec::ordinary(7, "Screen", frame);
    spec.visibleFrame = visible;
    mac->addScreen(spec);
    // The pointer is placed mid-screen so the presenter picks this screen.
    mouse = {visible.x + visible.width / 2, visible.y + visible.height / 2};
  }

  // A content view reporting these sizes (fitting, intrinsic).
  std::shared_ptr<sim::SimView> content(Size fitting, Size intrinsic = {-1, -1}) {
    // The 10 by 10 starting frame is replaced by whatever fitting decides.
    auto view = simView(mac->windows().makeView({0, 0, 10, 10}));
    view->setContentSizes(fitting, intrinsic);
    return view;
  }

  std::shared_ptr<FittedModalWindow> present(const platform::ViewRef& view, const ModalWindowKind& kind) {
    return presenter.presentFittedWindow(view, kind);
  }

  std::vector<std::string> contentSizes() const { return mac->trace().withPrefix("win.contentSize"); }

  std::unique_ptr<sim::SimMac> mac = std::make_unique<sim::SimMac>();
  Point mouse{};
  // The lambda reads mouse at each call, so a test can move the pointer between presentations.
  ModalWindowPresenter presenter{mac->windows(), mac->displays(), mac->loop(), [this] { return mouse; }};
};

TEST_F(PresenterTest, FittingTable) {
  struct Case {
    const char* what;
    ModalWindowKind kind;
    Rect visible;
    Size fitting;
    Size intrinsic;
    Size content;  // after the first fitting
  };
  // big is larger than every default, so those cases are not capped.
  const Rect big{0, 0, 1512, 945};
  // Missing sizes (0 or -1) and out-of-range ones (2, 20000) give way to the next source. For
  // example, support's default of 900 by 600 in an 800 by 500 visible frame becomes 800 wide and
  // 500 − 28 = 472 high, the 28 going to the title bar. Onboarding has no title bar and keeps all
  // 500.
  const Case cases[] = {
      // No usable size: the default, limited to the visible frame less the title bar.
      {"no ideal size", ModalWindowKind::support(), {0, 0, 800, 500}, {0, 0}, {-1, -1}, {800, 472}},
      {"default fits", ModalWindowKind::support(), big, {0, 0}, {-1, -1}, {900, 600}},
      {"fitting size", ModalWindowKind::onboarding(), big, {640, 480}, {-1, -1}, {640, 480}},
      {"fitting too small, intrinsic used", ModalWindowKind::whatsNew(), big, {2, 480}, {700, 500}, {700, 500}},
      {"both out of range", ModalWindowKind::whatsNew(), big, {20000, 480}, {700, 2}, {800, 600}},
      {"no title bar, full height", ModalWindowKind::onboarding(), {0, 0, 800, 500}, {0, 0}, {-1, -1}, {800, 500}},
  };
  for (const Case& c : cases) {
    // Each case gets its own simulated Mac, so no screen or window from one case reaches the next.
    sim::SimMac fresh;
    // The screen frame is 25 points taller than its visible area.
    sim::ScreenSpec spec = sim::ScreenSpec::ordinary(7, "Screen", {0, 0, c.visible.width, c.visible.height + 25});
    spec.visibleFrame = c.visible;
    fresh.addScreen(spec);
    // The pointer at (1, 1) lies on the only screen.
    ModalWindowPresenter fitter{fresh.windows(), fresh.displays(), fresh.loop(), [] { return Point{1, 1}; }};
    auto view = simView(fresh.windows().makeView({0, 0, 10, 10}));
    view->setContentSizes(c.fitting, c.intrinsic);
    const auto fitted = fitter.presentFittedWindow(view, c.kind);
    const auto& window = *fitted->window();
    const Rect frame = window.frame();
    // contentRectForFrameRect removes any title bar, so titled and untitled kinds compare by
    // content size.
    EXPECT_EQ(window.contentRectForFrameRect(frame).size(), c.content) << c.what;
    // Centred in the visible frame.
    EXPECT_DOUBLE_EQ(frame.x + frame.width / 2, c.visible.x + c.visible.width / 2) << c.what;
    EXPECT_DOUBLE_EQ(frame.y + frame.height / 2, c.visible.y + c.visible.height / 2) << c.what;
  }
}

TEST_F(PresenterTest, TheCapsNeverGoBelow200By120) {
  // A visible area of 150 by 90 is smaller than the 200 by 120 floor of the caps.
  useScreen({0, 0, 150, 100}, {0, 0, 150, 90});
  const auto fitted = present(content({0, 0}), ModalWindowKind::support());
  ASSERT_FALSE(contentSizes().empty());
  EXPECT_EQ(contentSizes().front(), "win.contentSize #1 200x120");
  // The window itself is then kept inside the visible frame.
  EXPECT_EQ(fitted->window()->frame(), (Rect{0, 0, 150, 90}));
}

TEST_F(PresenterTest, WithinOnePointNothingChangesAndAWindowInsideStaysWhereItIs) {
  useScreen({0, 0, 1512, 982}, {0, 0, 1512, 945});
  auto view = content({640, 480});
  const auto fitted = present(view, ModalWindowKind::onboarding());
  // Lets the deferred second fitting run before the test moves the window.
  mac->runReady();
  const Rect moved{100, 100, 640, 480};
  fitted->window()->setFrame(moved, true);
  const std::size_t resizes = contentSizes().size();

  view->setContentSizes({640.9, 479.1}, {-1, -1});
  // Fitting sizes within one point of the current 640 by 480 change nothing, and a window wholly
  // inside the visible frame is not moved.
  ModalWindowPresenter::fitWindow(*fitted, fitted->window()->screen(), {800, 600}, false);
  EXPECT_EQ(fitted->window()->frame(), moved);
  EXPECT_EQ(contentSizes().size(), resizes);

  // More than a point off: resized and centred again.
  view->setContentSizes({642, 480}, {-1, -1});
  ModalWindowPresenter::fitWindow(*fitted, fitted->window()->screen(), {800, 600}, false);
  // Re-centred: x = (1512 − 642) / 2 = 435 and y = (945 − 480) / 2 = 232.5.
  EXPECT_EQ(fitted->window()->frame(), (Rect{435, 232.5, 642, 480}));
}

TEST_F(PresenterTest, TheSecondFittingCatchesContentThatSizesItselfLateAndHoldsTheWindowWeakly) {
  useScreen({0, 0, 1512, 982}, {0, 0, 1512, 945});
  auto late = content({400, 300});
  // The view reports 400 by 300 at first and 600 by 400 after its next layout.
  late->sizesAfterLayout({{{400, 300}, {-1, -1}}, {{600, 400}, {-1, -1}}});
  const auto fitted = present(late, ModalWindowKind::onboarding());
  EXPECT_EQ(fitted->window()->frame().size(), (Size{400, 300}));
  mac->runReady();
  // The second fitting re-centres it: (1512 − 600) / 2 = 456 and (945 − 400) / 2 = 272.5.
  EXPECT_EQ(fitted->window()->frame(), (Rect{456, 272.5, 600, 400}));

  // A window that is gone by the next turn is skipped.
  auto another = content({400, 300});
  another->sizesAfterLayout({{{400, 300}, {-1, -1}}, {{600, 400}, {-1, -1}}});
  // Only a weak pointer is kept, so the window is released at once.
  std::weak_ptr<FittedModalWindow> weak = present(another, ModalWindowKind::onboarding());
  EXPECT_TRUE(weak.expired());
  mac->runReady();
  // Only the first fitting laid the view out, because the deferred one found the window gone.
  EXPECT_EQ(another->layoutCount(), 1);
}

TEST_F(PresenterTest, AContentSizeChangeKeepsTheTopLeftCornerOrIsClampedIntoTheVisibleFrame) {
  useScreen({0, 0, 1512, 982}, {0, 0, 1512, 945});
  auto view = content({400, 300});
  const auto fitted = present(view, ModalWindowKind::support());
  mac->runReady();
  const Rect before = fitted->window()->frame();

  view->contentSizeChanged({500, 350});
  Rect after = fitted->window()->frame();
  // The title bar adds 28 to the 350 content height, and the top edge stays at before.maxY().
  EXPECT_EQ(after, (Rect{before.x, before.maxY() - 378, 500, 378}));
  // The flag is clear again once the frame change is done.
  EXPECT_FALSE(fitted->isAdjustingFrame());

  // Near the right edge, growing moves the window left into the visible frame; too tall, it is
  // shrunk to it.
  fitted->window()->setFrame({1300, 500, 500, 378}, true);
  view->contentSizeChanged({600, 2000});
  after = fitted->window()->frame();
  // The 600 width is moved to x = 1512 − 600 = 912, and the 2000 height is cut to the visible 945
  // at y 0.
  EXPECT_EQ(after, (Rect{912, 0, 600, 945}));
}

TEST_F(PresenterTest, WindowPropertiesPerKind) {
  useScreen({0, 0, 1512, 982}, {0, 0, 1512, 945});
  struct Case {
    ModalWindowKind kind;
    std::int64_t level;
    bool clear;
    bool titled;
  };
  for (const Case& c : {Case{ModalWindowKind::support(), 1, false, true}, Case{ModalWindowKind::onboarding(), 3, true, false},
                        Case{ModalWindowKind::whatsNew(), 3, true, false}}) {
    // A zero fitting size falls back to the default, so only the kind differs between cases.
    const auto fitted = present(content({0, 0}), c.kind);
    const auto& props = fitted->window()->props();
    EXPECT_EQ(props.title, c.kind.title);
    EXPECT_EQ(props.level, c.level);
    EXPECT_EQ(props.backgroundColor == platform::Rgba::clear(), c.clear);
    EXPECT_EQ((props.styleMask & platform::kStyleMaskTitled) != 0, c.titled);
    EXPECT_TRUE(props.styleMask & platform::kStyleMaskClosable);
    EXPECT_FALSE(props.opaque);
    EXPECT_TRUE(props.movableByWindowBackground);
    EXPECT_FALSE(props.releasedWhenClosed);
    EXPECT_TRUE(fitted->window()->isVisible());
  }
}

TEST_F(PresenterTest, TheWindowOpensOnTheScreenUnderThePointer) {
  useScreen({0, 0, 1512, 982}, {0, 0, 1512, 945});
  mac->addScreen(sim::ScreenSpec::ordinary(9, "Right", {1512, 0, 1920, 1080}));
  mouse = {2000, 500};
  // The pointer at x 2000 lies on the right-hand screen, display 9.
  auto fitted = present(content({400, 300}), ModalWindowKind::onboarding());
  EXPECT_EQ(fitted->window()->screen()->displayId(), 9u);
  // Centred there: 1512 + (1920 − 400) / 2 = 2272 and (1080 − 300) / 2 = 390. Onboarding has no
  // title bar, so frame and content sizes match.
  EXPECT_EQ(fitted->window()->frame(), (Rect{2272, 390, 400, 300}));

  // Under no screen: the main screen.
  mouse = {-5000, -5000};
  // A pointer outside every screen falls back to the main screen.
  EXPECT_EQ(presenter.screenUnderMouse()->displayId(), mac->displays().mainScreen()->displayId());
}

}  // namespace
}  // namespace orvane

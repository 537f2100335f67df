#include "Platform/Desktop/Ui/DesktopWindows.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWindow>

#include "../DesktopTestSupport.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "support/desktop/XDesktopClient.h"
#include "support/desktop/XWindowFacts.h"

using namespace std::chrono_literals;
using namespace orvane::platform;
using namespace orvane::platform::desktop;
using orvane::testing::spinFor;
using orvane::testing::spinUntil;

namespace {

class DesktopWindowsTest : public ::testing::Test {
 protected:
  // Eclipse's and the indicator's kind when `styleMask` is the full-size content view's.
  WindowRef overlay(Rect contentRect, Rgba background = Rgba::clear(),
                    std::uint32_t styleMask = kStyleMaskBorderless) {
    WindowInit init;
    init.contentRect = contentRect;
    init.styleMask = styleMask;
    init.screen = screens.mainScreen();
    auto window = windows.createWindow(init);
    auto props = window->props();
    props.backgroundColor = background;
    props.opaque = false;
    props.ignoresMouseEvents = true;
    props.level = 1000;
    window->setProps(props);
    return window;
  }

  QtMainLoop loop;
  XDisplayHandle x;
  DesktopScreens screens{loop, x};
  DesktopWindows windows{screens, x, ORVANE_TEST_RESOURCES};
};

TEST_F(DesktopWindowsTest, OverlaysAreNotMappedWithoutACompositor) {
  windows.setCompositorOverride(false);
  auto window = overlay({0, 0, 1920, 1080}, Rgba{0, 0, 0, 0.25});
  window->makeKeyAndOrderFront();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(static_cast<DesktopWindow&>(*window).qwindow(), nullptr);

  // A compositor starts: the wanted overlay appears.
  windows.setCompositorOverride(true);
  windows.refreshWanted();
  EXPECT_TRUE(window->isVisible());
}

// A borderless window (a trigger window), and one that ignores the mouse above the normal level
// whatever its style (Eclipse's shade, the indicator).
TEST_F(DesktopWindowsTest, AnOverlayIsOnTopOnEveryDesktopNeverFocusedAndLetsInputThrough) {
  windows.setCompositorOverride(true);
  for (const std::uint32_t styleMask : {kStyleMaskBorderless, kStyleMaskFullSizeContentView}) {
    SCOPED_TRACE(styleMask);
    // The trigger window's place: one point in the top-right corner of the screen.
    auto window = overlay({1919, 1079, 1, 1}, Rgba::clear(), styleMask);
    window->makeKeyAndOrderFront();  // "key" on the platform, never focused here
    ASSERT_TRUE(window->isVisible());
    QWindow* qw = static_cast<DesktopWindow&>(*window).qwindow();
    ASSERT_NE(qw, nullptr);
    ASSERT_TRUE(spinUntil([&] { return qw->isExposed(); }));
    const auto facts = orvane::testing::readXWindowFacts(x.display(), qw->winId());
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->overrideRedirect);  // no window manager: every desktop, no focus, no frame
    EXPECT_EQ(facts->rootX, 1919);
    EXPECT_EQ(facts->rootY, 0);
    EXPECT_EQ(facts->width, 1);
    EXPECT_EQ(facts->inputRectangles, 0);  // an empty input region: clicks reach what lies below
    EXPECT_EQ(facts->inputHint, false);

    EXPECT_EQ(window->screen(), screens.mainScreen());
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(static_cast<DesktopWindow&>(*window).qwindow(), nullptr);
  }
}

// No window manager keeps an overlay on top: a window another program maps or raises later goes
// back under it; a menu (override-redirect) that opens later stays above it.
TEST_F(DesktopWindowsTest, OverlaysGoBackAboveWindowsMappedOrRaisedLater) {
  windows.setCompositorOverride(true);
  windows.keepOverlaysOnTop(XEventPump::open());
  orvane::testing::XDesktopClient other;
  ASSERT_TRUE(other.isOpen());
  const unsigned long older = other.openWindow("older", 0, 0, 200, 200);
  auto shade = overlay({0, 0, 400, 300}, Rgba{0, 0, 0, 0.25}, kStyleMaskFullSizeContentView);
  shade->orderFrontRegardless();
  QWindow* qw = static_cast<DesktopWindow&>(*shade).qwindow();
  ASSERT_NE(qw, nullptr);
  ASSERT_TRUE(spinUntil([&] { return qw->isExposed(); }));
  const unsigned long shadeWindow = qw->winId();
  ASSERT_TRUE(other.isAbove(shadeWindow, older));

  // There is no window manager here: each goes where its program asks, above everything.
  const unsigned long later = other.openWindow("later", 0, 0, 200, 200);
  const unsigned long menu = other.openWindow("menu", 10, 10, 50, 50, true);
  EXPECT_TRUE(spinUntil([&] { return other.isAbove(shadeWindow, later); }));
  EXPECT_TRUE(other.isAbove(menu, shadeWindow));
  other.raise(older);
  EXPECT_TRUE(spinUntil([&] { return other.isAbove(shadeWindow, older); }));
  shade->close();
}

TEST_F(DesktopWindowsTest, AShownTriggerViewThatPresentedExtendedRangeIsAnEdrRequesterUntilItsWindowCloses) {
  windows.setCompositorOverride(true);
  int changes = 0;
  windows.setEdrRequestersChanged([&] { ++changes; });
  const Rect screenFrame = screens.mainScreen()->frame();
  auto [window, trigger] = orvane::testing::showTriggerWindow(windows, windows, false);
  EXPECT_FALSE(windows.hasEdrRequester(screenFrame));
  ASSERT_TRUE(trigger->presentClear({1.6, 1.6, 1.6, 1}));
  EXPECT_TRUE(windows.hasEdrRequester(screenFrame));
  EXPECT_FALSE(windows.hasEdrRequester({5000, 0, 100, 100}));  // another screen
  EXPECT_GT(changes, 0);

  Window* movedTo = window.get();
  trigger->setMovedToWindowHandler([&](Window* w) { movedTo = w; });
  window->close();
  EXPECT_EQ(movedTo, nullptr);  // the render timer hears it
  EXPECT_FALSE(windows.hasEdrRequester(screenFrame));
}

TEST_F(DesktopWindowsTest, TheViewTreePaintsLayersImagesAndPresentedColoursYUp) {
  // The indicator's shape: a rounded blue square with the icon, a subview low in its parent.
  auto root = windows.makeView({0, 0, 100, 100});
  auto badge = windows.makeView({10, 10, 30, 20});  // 10 points above the bottom edge
  badge->setWantsLayer(true);
  badge->setLayerStyle({Rgba{0, 0, 1, 1}, 0, false});
  root->addSubview(badge);
  auto layer = windows.makeLayerView({60, 60, 40, 40});
  LayerConfig config;
  config.opacity = 1.0;
  layer->configureLayer(config);
  layer->setLayerFrame({0, 0, 40, 40});
  ASSERT_TRUE(layer->presentClear({1.6, 0, 0, 1}));  // shown as full red
  root->addSubview(layer);

  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    static_cast<DesktopView&>(*root).paint(painter, 100);
  }
  EXPECT_EQ(image.pixelColor(20, 80), QColor(0, 0, 255));  // 10..30 up from the bottom
  EXPECT_EQ(image.pixelColor(20, 60).alpha(), 0);
  EXPECT_EQ(image.pixelColor(80, 20), QColor(255, 0, 0));  // top-right
  EXPECT_EQ(image.pixelColor(80, 80).alpha(), 0);

  // A faded view paints nothing; alpha reads the target at once while the fade runs.
  badge->animateAlpha(0, 50ms);
  EXPECT_EQ(badge->alpha(), 0);
  ASSERT_TRUE(spinUntil([&] { return static_cast<DesktopView&>(*badge).shownAlpha() == 0; }));
}

TEST_F(DesktopWindowsTest, AToolbarStripsTheTopOfTheWindowAndTheContentKeepsItsSize) {
  WindowInit init;
  init.contentRect = {100, 100, 450, 300};
  init.styleMask = kStyleMaskTitled | kStyleMaskClosable;
  auto window = windows.createWindow(init);
  auto& desktop = static_cast<DesktopWindow&>(*window);
  auto toolbar = std::static_pointer_cast<DesktopView>(windows.makeView({0, 0, 450, 50}));
  toolbar->setWantsLayer(true);
  toolbar->setLayerStyle({Rgba{1, 0, 0, 1}, 0, false});
  desktop.setToolbar(toolbar, 50);

  EXPECT_EQ(window->frame(), (Rect{100, 100, 450, 350}));
  EXPECT_EQ(window->contentRectForFrameRect(window->frame()), (Rect{100, 100, 450, 300}));
  EXPECT_EQ(window->contentView()->frame(), (Rect{0, 0, 450, 300}));
  EXPECT_EQ(toolbar->frame(), (Rect{0, 300, 450, 50}));
  EXPECT_EQ(toolbar->window(), window.get());

  // A new content size leaves the toolbar as it is.
  window->setContentSize({450, 400});
  EXPECT_EQ(window->frame().height, 450);
  EXPECT_EQ(window->contentView()->frame(), (Rect{0, 0, 450, 400}));
  EXPECT_EQ(toolbar->frame(), (Rect{0, 400, 450, 50}));

  // The toolbar is painted across the top, the content below it.
  auto content = windows.makeView({0, 0, 450, 400});
  content->setWantsLayer(true);
  content->setLayerStyle({Rgba{0, 0, 1, 1}, 0, false});
  window->setContentView(content);
  const QImage picture = desktop.snapshot();
  ASSERT_EQ(picture.size(), QSize(450, 450));
  EXPECT_EQ(picture.pixelColor(10, 10), QColor(255, 0, 0));
  EXPECT_EQ(picture.pixelColor(10, 60), QColor(0, 0, 255));
  EXPECT_EQ(picture.pixelColor(10, 449), QColor(0, 0, 255));

  // Not resizable: the window manager is told the one size it has, whatever the program sets.
  window->makeKeyAndOrderFront();
  ASSERT_NE(desktop.qwindow(), nullptr);
  EXPECT_EQ(desktop.qwindow()->minimumSize(), QSize(450, 450));
  EXPECT_EQ(desktop.qwindow()->maximumSize(), QSize(450, 450));
  window->setContentSize({450, 300});
  EXPECT_EQ(desktop.qwindow()->maximumSize(), QSize(450, 350));
  auto resizable = window->props();
  resizable.styleMask |= kStyleMaskResizable;
  window->setProps(resizable);
  EXPECT_EQ(desktop.qwindow()->minimumSize(), QSize(0, 0));

  // Closing lets go of both; showing again brings both back.
  window->close();
  EXPECT_EQ(toolbar->window(), nullptr);
  window->setContentView(content);
  auto props = window->props();
  props.releasedWhenClosed = false;
  window->setProps(props);
  window->makeKeyAndOrderFront();
  EXPECT_EQ(toolbar->window(), window.get());
}

// The window manager's close (title bar, Alt+F4) is the user's: the content hears the request,
// then leaves through the window's own close, and the window can be shown again.
TEST_F(DesktopWindowsTest, TheWindowManagersCloseTakesTheWindowsOwnClose) {
  WindowInit init;
  init.contentRect = {100, 100, 300, 200};
  init.styleMask = kStyleMaskTitled | kStyleMaskClosable;
  auto window = windows.createWindow(init);
  auto props = window->props();
  props.releasedWhenClosed = false;
  window->setProps(props);
  auto& desktop = static_cast<DesktopWindow&>(*window);
  auto content = windows.makeView({0, 0, 300, 200});
  std::vector<std::string> heard;
  content->setMovedToWindowHandler([&](Window* w) { heard.push_back(w != nullptr ? "in the window" : "left"); });
  content->setCloseRequestHandler([&] { heard.push_back("close requested"); });
  window->setContentView(content);

  for (const bool screenClosesItself : {false, true}) {
    SCOPED_TRACE(screenClosesItself ? "the screen closes the window itself" : "the window closes");
    if (screenClosesItself) {
      window->setContentView(content);
      content->setCloseRequestHandler([&] {
        heard.push_back("close requested");
        window->close();
      });
    }
    heard.clear();
    window->makeKeyAndOrderFront();
    ASSERT_NE(desktop.qwindow(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return desktop.qwindow()->isExposed(); }, 5s));
    ASSERT_TRUE(orvane::testing::sendWindowManagerClose(desktop.qwindow()->winId()));
    ASSERT_TRUE(spinUntil([&] { return window->isClosed(); }, 5s));
    // Shown again after a close, the content came back to the window first.
    const std::vector<std::string> expected =
        screenClosesItself ? std::vector<std::string>{"in the window", "close requested", "left"}
                           : std::vector<std::string>{"close requested", "left"};
    EXPECT_EQ(heard, expected);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(desktop.qwindow(), nullptr);
    EXPECT_EQ(content->window(), nullptr);
  }
}

// The "Orvane" look's overlay: masked by the content (a hole in it stays a hole) and multiplied
// with it, not laid over whatever lies below.
TEST_F(DesktopWindowsTest, AMaskedViewShowsOnlyWhereItsMaskDrawsBlendedAsItsLayerAsks) {
  auto group = windows.makeView({0, 0, 100, 100});
  // The content: a green bar over the left half; the right half is a hole.
  auto content = windows.makeView({0, 0, 100, 100});
  auto bar = windows.makeView({0, 0, 50, 100});
  bar->setWantsLayer(true);
  bar->setLayerStyle({Rgba{0, 128.0 / 255, 0, 1}, 0, false});
  content->addSubview(bar);
  group->addSubview(content);
  // The overlay: mid grey at half opacity, multiplied, masked by the content.
  auto overlay = windows.makeView({0, 0, 100, 100});
  auto layer = windows.makeLayerView({0, 0, 100, 100});
  LayerConfig config;
  config.opacity = 0.5;
  config.compositingFilter = "multiplyBlendMode";
  layer->configureLayer(config);
  layer->setLayerFrame({0, 0, 100, 100});
  ASSERT_TRUE(layer->presentClear({0.5, 0.5, 0.5, 1}));
  overlay->addSubview(layer);
  overlay->setMaskView(content);
  EXPECT_EQ(overlay->maskView(), content);
  group->addSubview(overlay);

  const QColor backdrop(48, 96, 192);
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(backdrop);
  {
    QPainter painter(&image);
    static_cast<DesktopView&>(*group).paint(painter, 100);
  }
  EXPECT_EQ(image.pixelColor(75, 50), backdrop);  // the hole
  // The bar multiplied by grey at half strength: 128 x (0.25 + 0.5) = 96.
  const QColor onBar = image.pixelColor(25, 50);
  EXPECT_EQ(onBar.red(), 0);
  EXPECT_NEAR(onBar.green(), 96, 1);
  EXPECT_EQ(onBar.blue(), 0);
}

TEST_F(DesktopWindowsTest, ImagesComeFromTheResourcesByName) {
  auto icon = windows.imageNamed("orvane-icon-colored");
  ASSERT_NE(icon, nullptr);
  EXPECT_GT(icon->size().width, 0);
  EXPECT_EQ(windows.imageNamed("no-such-image"), nullptr);
  EXPECT_EQ(windows.imageNamed("../Info"), nullptr);
}

}  // namespace

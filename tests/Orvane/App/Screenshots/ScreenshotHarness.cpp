/*
 * Builds a real desktop stack for pictures: the desktop windows over an X display, a QML host with
 * animations off, and views shown in titled windows kept until the harness goes. capture waits for
 * the window's Qt Quick screens to be exposed, lays them out, snapshots the window, collects its
 * visible and rich texts and writes a PNG. The window's screens are found by walking its toolbar
 * and content view trees, and the same walk serves text lookup and clicks. spinUntil drives the
 * event loop for every wait.
 */
#include "ScreenshotHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdlib>
#include <functional>

#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "support/QuickScreens.h"

namespace orvane::testing {

namespace {

using platform::desktop::DesktopView;
using platform::desktop::QmlScreenView;

// Depth-first, the view's own screen before those of its subviews, so texts keep tree order; each
// subview is cast to DesktopView.
void screensIn(DesktopView& view, std::vector<QmlScreenView*>& out) {
  if (auto* screen = quickScreenOf(view.nativeContent())) out.push_back(screen);
  for (const auto& sub : view.subviews()) screensIn(static_cast<DesktopView&>(*sub), out);
}

// Toolbar screens come before content screens; with neither, the list is empty and screensExposed
// holds at once.
std::vector<QmlScreenView*> screensOf(platform::Window& window) {
  std::vector<QmlScreenView*> out;
  if (const auto& toolbar = static_cast<platform::desktop::DesktopWindow&>(window).toolbar())
    screensIn(*toolbar, out);
  if (auto content = std::dynamic_pointer_cast<DesktopView>(window.contentView())) screensIn(*content, out);
  return out;
}

// Pre-order search returning the first exact match of the "text" property; a hidden item hides its
// whole subtree, since its children are never visited.
QQuickItem* findItemShowing(QQuickItem* item, const QString& text) {
  if (item == nullptr || !item->isVisible()) return nullptr;
  if (item->property("text").toString() == text) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItemShowing(child, text)) return found;
  }
  return nullptr;
}

// Visible texts that Qt would read as rich text: anything but plain, except the FAQ answers,
// which are rich text made only from the safe HTML of their Markdown.
void richTextsIn(const QQuickItem* item, QStringList& out) {
  // Hidden or fully transparent items are pruned along with their children.
  if (item == nullptr || !item->isVisible() || item->opacity() <= 0) return;
  const QVariant format = item->property("textFormat");
  // Items without a textFormat property give an invalid variant and are skipped, as are empty
  // texts.
  if (format.isValid() && format.toInt() != Qt::PlainText && item->objectName() != QLatin1String("answer") &&
      !item->property("text").toString().isEmpty()) {
    out.append(item->property("text").toString());
  }
  for (const QQuickItem* child : item->childItems()) richTextsIn(child, out);
}

}  // namespace

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer tick;
  // The 2 ms timer keeps WaitForMoreEvents from blocking for long when nothing else arrives, so
  // done() is checked at least that often.
  tick.start(2);
  while (!done()) {
    // On time-out done() is asked once more, so a condition met during the last wait still counts.
    if (elapsed.elapsed() >= timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}


// Compares against pixel (0, 0), so a one-pixel image is blank, as is a null one.
bool Screenshot::isBlank() const {
  if (image.isNull()) return true;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != first) return false;
    }
  }
  return true;
}

// Clips to the image, then counts against the clipped rectangle's top-left pixel: for {300, 280,
// 200, 40} on 800x600 the base is (300, 280); a rectangle wholly outside gives 0.
int Screenshot::inkIn(const QRect& area, int tolerance) const {
  const QRect r = area.intersected(image.rect());
  if (r.isEmpty()) return 0;
  const QColor base = image.pixelColor(r.topLeft());
  int count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (!colorsNear(image.pixelColor(x, y), base, tolerance)) ++count;
    }
  }
  return count;
}

int Screenshot::pixelsNear(const QColor& color, int tolerance) const {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (colorsNear(image.pixelColor(x, y), color, tolerance)) ++count;
    }
  }
  return count;
}

// Alpha counts too. Example: (48, 96, 192) against (50, 90, 192) at tolerance 8 differs by 2, 6
// and 0, so they are near.
bool colorsNear(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Members start in declaration order, so screens_ and x_ exist before windows_ and qml_ take them.
ScreenshotHarness::ScreenshotHarness()
    : windows_(screens_, x_, ORVANE_TEST_RESOURCES),
      qml_(windows_, std::string(ORVANE_TEST_RESOURCES) + "/qml", quickScreensInProcess()) {
  // With animations off, a picture shows the final state rather than a frame caught
  // mid-transition.
  qml_.setAnimationsEnabled(false);
}

ScreenshotHarness::~ScreenshotHarness() {
  for (auto& window : shown_) window->close();
}

std::filesystem::path ScreenshotHarness::folder() {
  return ORVANE_SCREENSHOTS;
}

platform::WindowRef ScreenshotHarness::showInWindow(const platform::ViewRef& view, const std::string& title,
                                                    platform::Size fallback) {
  view->layoutSubtreeIfNeeded();
  platform::Size size = view->fittingSize();
  // A fitting size of 2 or less on either axis counts as no content, and the fallback size is
  // used.
  if (size.width <= 2 || size.height <= 2) size = fallback;
  platform::WindowInit init;
  const auto main = screens_.mainScreen();
  // The content rect's upper edge is put at the main screen's maxY (800 without a screen), its
  // bottom at that minus the height.
  const double top = main ? main->frame().maxY() : 800;
  init.contentRect = {0, top - size.height, size.width, size.height};
  init.styleMask = platform::kStyleMaskTitled | platform::kStyleMaskClosable;
  auto window = windows_.createWindow(init);
  auto props = window->props();
  props.title = title;
  window->setProps(props);
  window->setContentView(view);
  window->makeKeyAndOrderFront();
  // Kept so the destructor closes it.
  shown_.push_back(window);
  return window;
}

bool ScreenshotHarness::screensExposed(platform::Window& window) {
  for (auto* screen : screensOf(window)) {
    if (!screen->quickWindow()->isExposed()) return false;
  }
  return true;
}

Screenshot ScreenshotHarness::capture(platform::Window& window, std::string_view name) {
  const auto screens = screensOf(window);
  auto& desktop = static_cast<platform::desktop::DesktopWindow&>(window);
  // On screen first, as a user would see it; the picture itself renders each screen anew.
  const bool exposed = spinUntil([&] { return screensExposed(window); });
  // A window that never comes on screen is recorded as a failure, but the picture is still taken.
  EXPECT_TRUE(exposed) << name << ": the window never came on screen";
  // Each screen is laid out just before the snapshot so the picture reflects current state.
  for (auto* screen : screens) screen->layout();
  Screenshot shot;
  shot.image = desktop.snapshot();
  for (auto* screen : screens) {
    shot.texts += screen->visibleTexts();
    richTextsIn(screen->rootItem(), shot.richTexts);
  }
  // Every picture checks it: texts that come from outside or from the settings (maker names,
  // FAQ titles, a version line) must never be read as markup.
  EXPECT_TRUE(shot.richTexts.isEmpty()) << name << " has texts that are not plain: "
                                        << shot.richTexts.join(" | ").toStdString();
  std::filesystem::create_directories(folder());
  // Named after the picture, so a later capture with the same name overwrites it.
  shot.file = folder() / (std::string(name) + ".png");
  shot.image.save(QString::fromStdString(shot.file.string()));
  return shot;
}

QQuickItem* ScreenshotHarness::itemShowing(platform::Window& window, const QString& text) {
  for (auto* screen : screensOf(window)) {
    if (QQuickItem* item = findItemShowing(screen->rootItem(), text)) return item;
  }
  return nullptr;
}

bool ScreenshotHarness::click(platform::Window& window, const QString& text) {
  QQuickItem* item = itemShowing(window, text);
  if (item == nullptr) return false;
  // The centre is mapped to scene coordinates, those of the item's Qt Quick window that mouseClick
  // expects.
  const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
  return true;
}

bool ScreenshotHarness::clickAt(platform::Window& window, QPoint point) {
  for (auto* screen : screensOf(window)) {
    QQuickWindow* quick = screen->quickWindow();
    // The point is moved into the screen's own coordinates by its Qt Quick window's position; the
    // first screen containing it, toolbar first, gets the click.
    const QPoint inScreen = point - quick->position();
    if (!QRect(QPoint(0, 0), quick->size()).contains(inScreen)) continue;
    QTest::mouseClick(quick, Qt::LeftButton, Qt::NoModifier, inScreen);
    return true;
  }
  return false;
}

}  // namespace orvane::testing

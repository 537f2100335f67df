#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>

class QQuickItem;

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/App/DesktopScreenViews.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/Ui/DesktopSettingsWindows.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Ui/QmlScreenHost.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"

namespace orvane::test {
class PrivateBus;
}

namespace orvane::testing {

// The program's session bus: a bus daemon of its own, named in DBUS_SESSION_BUS_ADDRESS from the
// start (Qt settles its session bus once per process), where panels and a StatusNotifierItem host
// of the tests' own register.
test::PrivateBus& sessionBus();

// Runs the event loop until done() holds or the time-out passes; whether it holds.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000);  // the limit bounds a hang

// What a picture of a window shows.
struct Screenshot {
  QImage image;
  // The visible texts of the window's screens, in item order.
  QStringList texts;
  // Those of them that would be read as rich text (the FAQ answers aside).
  QStringList richTexts;
  std::filesystem::path file;

  // Every pixel has one colour (nothing was drawn).
  bool isBlank() const;
  QColor at(int x, int y) const { return image.pixelColor(x, y); }
  bool shows(const QString& text) const { return texts.contains(text); }
  // How many pixels of the rectangle differ from its first one by more than the tolerance.
  int inkIn(const QRect& area, int tolerance = 40) const;
  // How many pixels of the picture are near the colour.
  int pixelsNear(const QColor& color, int tolerance = 24) const;
};

// Whether each channel of the two colours is within the tolerance.
bool colorsNear(const QColor& a, const QColor& b, int tolerance = 24);

// The screens drawn for real for pictures: the desktop's windows on the test program's X server
// (Xvfb), the screens' QML of the build's resources drawn by Qt Quick's software renderer as in
// the program, with the Theme's animations off, and each picture written to the build's
// pictures folder.
class ScreenshotHarness {
 public:
  ScreenshotHarness();
  ~ScreenshotHarness();

  platform::desktop::QtMainLoop& loop() { return loop_; }
  platform::desktop::DesktopWindows& windows() { return windows_; }
  platform::desktop::DesktopScreens& screens() { return screens_; }
  platform::desktop::QmlScreenHost& qml() { return qml_; }
  DesktopScreenViews& screenViews() { return screenViews_; }
  platform::desktop::DesktopSettingsWindows& settingsWindows() { return settingsWindows_; }

  // A titled window at the top-left of the screen showing the view, sized to the view's
  // content (else to `fallback`).
  platform::WindowRef showInWindow(const platform::ViewRef& view, const std::string& title,
                                   platform::Size fallback);
  // Waits until the window's screens are on screen, then renders the window as it stands and
  // writes "<name>.png" to the pictures folder.
  Screenshot capture(platform::Window& window, std::string_view name);

  // Clicks the middle of the first visible item of the window's screens (toolbar included)
  // that shows `text`, as the pointer would; false when none shows it.
  static bool click(platform::Window& window, const QString& text);
  // Clicks the window's screens at a point of the window (pixels from its top-left corner);
  // false when no screen lies there.
  static bool clickAt(platform::Window& window, QPoint point);
  // The first visible item of the window's screens that shows `text`; null when none does.
  static QQuickItem* itemShowing(platform::Window& window, const QString& text);
  // The window's screens are on the screen (their Qt Quick windows exposed).
  static bool screensExposed(platform::Window& window);

  // <build>/screenshots
  static std::filesystem::path folder();

 private:
  platform::desktop::QtMainLoop loop_;
  platform::desktop::XDisplayHandle x_;
  platform::desktop::DesktopScreens screens_{loop_, x_};
  platform::desktop::DesktopWindows windows_;
  platform::desktop::QmlScreenHost qml_;
  DesktopScreenViews screenViews_{windows_, qml_};
  platform::desktop::DesktopSettingsWindows settingsWindows_{windows_, &qml_, loop_};
  std::vector<platform::WindowRef> shown_;
};

}  // namespace orvane::testing

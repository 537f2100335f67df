// The desktop tests run inside a Qt application: socket notifiers, D-Bus and the URL
// handlers need one. The GUI part runs on the offscreen platform; the X11 tests talk to a
// private Xvfb of their own through Xlib.
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

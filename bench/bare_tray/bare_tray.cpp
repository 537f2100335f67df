// The yardstick of the desktop footprint benchmark: a bare Qt 6 tray utility, an icon in the tray
// with a menu of a few items and a timer that wakes it once a second, as light as a Qt tray
// program gets. bench/desktop_footprint.py builds it with the program's compiler and Qt.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  QPixmap sun(32, 32);
  sun.fill(Qt::transparent);
  {
    QPainter painter(&sun);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 170, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(6, 6, 20, 20));
  }

  QMenu menu;
  QAction* toggle = menu.addAction(QStringLiteral("Enable"));
  toggle->setCheckable(true);
  menu.addAction(QStringLiteral("Preferences..."));
  menu.addSeparator();
  QObject::connect(menu.addAction(QStringLiteral("Quit")), &QAction::triggered, &app, &QApplication::quit);

  QSystemTrayIcon tray{QIcon(sun)};
  tray.setContextMenu(&menu);
  tray.show();

  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { tray.setToolTip(QString::number(++ticks)); });
  timer.start(1000);
  return QApplication::exec();
}

#include "Platform/Desktop/DesktopStatusBar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

#include <memory>

#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Desktop/QtMenuRenderer.h"
#include "Platform/Desktop/SystemLog.h"

namespace orvane::platform::desktop {

namespace {

class DesktopStatusItem final : public StatusItem {
 public:
  DesktopStatusItem(MainLoop& main, DesktopInput& input, std::filesystem::path images)
      : main_(main), input_(input), images_(std::move(images)) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
      SystemLog::noticeOnce("no-tray",
                            "no system tray host is running: Orvane's icon and menu appear once one starts");
    }
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
      // The press that closes an open menu reaches the icon too (Qt hands it on once the popup
      // has gone): it only closes the menu, as a click on the item does on a menu bar.
      if (menuOpen_) return;
      switch (reason) {
        case QSystemTrayIcon::Trigger:
          click(EventType::LeftMouseUp);
          break;
        case QSystemTrayIcon::Context:
        case QSystemTrayIcon::MiddleClick:
          click(EventType::RightMouseUp);
          break;
        default:
          break;
      }
    });
  }

  bool hasButton() const override { return true; }
  void setAction(std::function<void()> action) override { action_ = std::move(action); }

  bool setImage(std::string_view name, Size size) override {
    for (const char* extension : {".svg", ".png"}) {
      const auto file = images_ / (std::string(name) + extension);
      std::error_code ec;
      if (name.find('/') == std::string_view::npos && std::filesystem::is_regular_file(file, ec)) {
        imageFile_ = QString::fromStdString(file.string());
        size_ = size;
        redraw();
        return true;
      }
    }
    return false;
  }

  void setImageIsTemplate(bool isTemplate) override {
    isTemplate_ = isTemplate;
    redraw();
  }

  std::string appearanceName() const override {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() >= 128 ? "NSAppearanceNameVibrantLight" : "NSAppearanceNameVibrantDark";
  }

  void setMenu(MenuRef menu) override { menu_ = std::move(menu); }
  MenuRef menu() const override { return menu_; }

  void performClick() override {
    if (!menu_) {
      if (action_) action_();
      return;
    }
    const MenuRef model = menu_;
    QMenu menu;
    QtMenuRenderer renderer(*model, menu);
    // The model may change while the menu is open (the engine's state moved): it follows.
    auto changes = model->observeChanges([&renderer] { renderer.update(); });
    const bool wasTracking = main_.isTracking();
    main_.setTracking(true);
    const QRect icon = icon_.geometry();
    const QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    const QPoint at = DesktopStatusBar::menuPosition(icon, screen != nullptr ? screen->geometry() : QRect(),
                                                     menu.sizeHint(), QCursor::pos());
    menuOpen_ = true;
    QAction* chosen = menu.exec(at);
    menuOpen_ = false;
    main_.setTracking(wasTracking);
    changes.reset();
    if (auto run = renderer.actionFor(chosen)) run();
  }

 private:
  void click(EventType event) {
    if (!action_) return;
    input_.setCurrentEvent(event);
    const auto action = action_;
    action();
    input_.setCurrentEvent(std::nullopt);
  }

  void redraw() {
    if (imageFile_.isEmpty()) return;
    const qreal dpr = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    const QSize pixels(static_cast<int>(size_.width * dpr), static_cast<int>(size_.height * dpr));
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
      QPainter painter(&pixmap);
      if (imageFile_.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer(imageFile_).render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
      } else {
        painter.drawPixmap(QRect(QPoint(0, 0), pixels), QPixmap(imageFile_));
      }
      if (isTemplate_) {
        // A template is a shape: it takes the bar's own colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), QGuiApplication::palette().color(QPalette::WindowText));
      }
    }
    pixmap.setDevicePixelRatio(dpr);
    icon_.setIcon(QIcon(pixmap));
    // Shown once it has an image (an empty icon would be an invisible hole in the tray).
    if (!icon_.isVisible()) icon_.show();
  }

  MainLoop& main_;
  DesktopInput& input_;
  std::filesystem::path images_;
  QSystemTrayIcon icon_;
  std::function<void()> action_;
  MenuRef menu_;
  QString imageFile_;
  Size size_{22, 22};
  bool isTemplate_ = true;
  bool menuOpen_ = false;
};

}  // namespace

DesktopStatusBar::DesktopStatusBar(MainLoop& main, DesktopInput& input, std::filesystem::path images)
    : main_(main), input_(input), images_(std::move(images)) {}

QPoint DesktopStatusBar::menuPosition(const QRect& icon, const QRect& screen, const QSize& menu,
                                      const QPoint& pointer) {
  // An icon the tray host has not placed yet (a menu opened as the program starts) reads at
  // the origin, where the menu would not show.
  if (!icon.isValid() || icon.topLeft() == QPoint(0, 0) || !screen.isValid()) return pointer;
  // QMenu keeps itself on the screen sideways; only the side of the icon is chosen here.
  if (icon.center().y() < screen.center().y()) return {icon.left(), icon.bottom() + 1};
  return {icon.left(), icon.top() - menu.height()};
}

StatusItemRef DesktopStatusBar::makeSquareStatusItem() {
  return std::make_shared<DesktopStatusItem>(main_, input_, images_);
}

}  // namespace orvane::platform::desktop

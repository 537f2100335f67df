#include "Platform/Desktop/Ui/DesktopStatusBar.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

#include "Platform/Desktop/X11/PanelDamageWatch.h"
#include "Platform/Desktop/Ui/OpenMenuKeys.h"
#include "Platform/Desktop/Ui/QtMenuRenderer.h"
#include "Platform/Desktop/Linux/SystemLog.h"
#include "Platform/Desktop/X11/SystemTrayWatch.h"
#include "Platform/Desktop/Ui/TrayAppearance.h"

namespace orvane::platform::desktop {

namespace {

// Hands the events of the objects it filters to a function; filters nothing out.
class EventHook final : public QObject {
 public:
  explicit EventHook(std::function<void(QObject*, QEvent*)> handler) : handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    handler_(watched, event);
    return false;
  }

 private:
  std::function<void(QObject*, QEvent*)> handler_;
};

// Qt's own window of an icon docked in an XEmbed tray (it has none under a StatusNotifierItem
// host, which draws the icon itself).
bool isXEmbedTrayIcon(const QObject* object) {
  return object->isWidgetType() && object->inherits("QSystemTrayIconSys");
}

class DesktopStatusItem final : public StatusItem {
 public:
  DesktopStatusItem(MainLoop& main, std::filesystem::path images, const std::shared_ptr<XEventPump>& x11)
      : main_(main), images_(std::move(images)), x11_(x11) {
    appearance_ = TrayAppearance::decide(std::nullopt, std::nullopt, QGuiApplication::palette());
    if (x11) {
      tray_ = std::make_unique<SystemTrayWatch>(x11, [this] {
        // Another tray, or other colours: the panel is looked at again once the icon is drawn there.
        panel_.reset();
        reassess();
      });
      // A panel drawn anew (late at the session's start, or in another tint) is looked at again.
      panelDamage_ = std::make_unique<PanelDamageWatch>(x11, [this] { samplePanelSoon(); });
    }
    // The palette's changes reach the application object; the docked icon's paints tell when
    // (and where) the panel around it can be looked at.
    if (qApp != nullptr) qApp->installEventFilter(&hook_);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
      SystemLog::noticeOnce("no-tray",
                            "no system tray host is running: Orvane's icon and menu appear once one starts");
    }
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
      // The press that closes an open menu reaches the icon too (Qt hands it on once the popup
      // has gone): it only closes the menu, as a click on the item does on a menu bar.
      if (menuOpen_ || !clickHandler_) return;
      if (const auto click = DesktopStatusBar::clickFor(reason, QGuiApplication::keyboardModifiers())) {
        const auto handler = clickHandler_;
        handler(*click);
      }
    });
  }

  bool hasButton() const override { return true; }
  void setClickHandler(std::function<void(Click)> handler) override { clickHandler_ = std::move(handler); }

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

  bool barIsDark() const override { return appearance_.barIsDark; }

  void openMenu(Menu& model) override {
    // A request while the menu is open (from a launcher, say) would otherwise stack a QMenu exec
    // inside the open one's, each holding the stack until every one above it has closed.
    if (menuOpen_) return;
    QMenu menu;
    QtMenuRenderer renderer(model, menu);
    // The model may change while the menu is open (the engine's state moved): it follows.
    auto changes = model.observeChanges([&renderer] { renderer.update(); });
    const bool wasTracking = main_.isTracking();
    main_.setTracking(true);
    const QRect icon = icon_.geometry();
    const QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    const QPoint at = DesktopStatusBar::menuPosition(icon, screen != nullptr ? screen->geometry() : QRect(),
                                                     menu.sizeHint(), QCursor::pos());
    menuOpen_ = true;
    QAction* chosen = nullptr;
    {
      OpenMenuKeys keys(renderer, x11_);
      chosen = menu.exec(at);
      if (chosen == nullptr) chosen = keys.chosen();
    }
    menuOpen_ = false;
    main_.setTracking(wasTracking);
    changes.reset();
    if (auto run = renderer.actionFor(chosen)) run();
  }

 private:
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
        painter.fillRect(pixmap.rect(), appearance_.templateColor);
      }
    }
    pixmap.setDevicePixelRatio(dpr);
    icon_.setIcon(QIcon(pixmap));
    // Shown once it has an image (an empty icon would be an invisible hole in the tray).
    if (!icon_.isVisible()) icon_.show();
  }

  void watch(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) {
      reassess();
    } else if (event->type() == QEvent::Paint && (watched == trayIcon_ || isXEmbedTrayIcon(watched))) {
      trayIcon_ = static_cast<QWidget*>(watched);
      if (panelDamage_) panelDamage_->follow(trayIcon_->winId());
      samplePanelSoon();
    }
  }

  // Once the paint under way is done and on the screen.
  void samplePanelSoon() {
    if (sampling_) return;
    sampling_ = true;
    QTimer::singleShot(0, &hook_, [this] {
      sampling_ = false;
      samplePanel();
    });
  }

  // The panel's colour where the docked icon leaves it showing.
  void samplePanel() {
    if (trayIcon_.isNull() || !trayIcon_->isVisible()) return;
    const QRect place(trayIcon_->mapToGlobal(QPoint(0, 0)), trayIcon_->size());
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (screen == nullptr) return;
    const QPoint origin = place.topLeft() - screen->geometry().topLeft();
    const QImage shown = screen->grabWindow(0, origin.x(), origin.y(), place.width(), place.height()).toImage();
    if (shown.isNull()) return;
    // The icon as the tray's window draws it, in the picture's pixels.
    QImage drawn(shown.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
      QPainter painter(&drawn);
      icon_.icon().paint(&painter, drawn.rect());
    }
    const auto panel = TrayAppearance::panelBackground(shown, shown.rect(), drawn);
    if (!panel || panel == panel_) return;
    panel_ = panel;
    reassess();
  }

  void reassess() {
    // The tray's colours and its panel count only while the icon is docked in it.
    const bool docked = !trayIcon_.isNull();
    const auto next = TrayAppearance::decide(docked && tray_ ? tray_->foreground() : std::nullopt,
                                             docked ? panel_ : std::nullopt, QGuiApplication::palette());
    if (next == appearance_) return;
    appearance_ = next;
    redraw();
  }

  MainLoop& main_;
  std::filesystem::path images_;
  std::unique_ptr<SystemTrayWatch> tray_;
  std::unique_ptr<PanelDamageWatch> panelDamage_;
  QPointer<QWidget> trayIcon_;
  std::optional<QColor> panel_;
  TrayAppearance appearance_;
  bool sampling_ = false;
  QSystemTrayIcon icon_;
  std::function<void(Click)> clickHandler_;
  QString imageFile_;
  Size size_{22, 22};
  bool isTemplate_ = true;
  bool menuOpen_ = false;
  // Orvane's own X connection, to which the open menu hands the keys it holds.
  std::shared_ptr<XEventPump> x11_;
  // Last, so that it goes first: nothing of the above is asked once it is gone.
  EventHook hook_{[this](QObject* watched, QEvent* event) { watch(watched, event); }};
};

}  // namespace

DesktopStatusBar::DesktopStatusBar(MainLoop& main, std::filesystem::path images, std::shared_ptr<XEventPump> x11)
    : main_(main), images_(std::move(images)), x11_(std::move(x11)) {}

QPoint DesktopStatusBar::menuPosition(const QRect& icon, const QRect& screen, const QSize& menu,
                                      const QPoint& pointer) {
  // An icon the tray host has not placed yet (a menu opened as the program starts) reads at
  // the origin, where the menu would not show.
  if (!icon.isValid() || icon.topLeft() == QPoint(0, 0) || !screen.isValid()) return pointer;
  // QMenu keeps itself on the screen sideways; only the side of the icon is chosen here.
  if (icon.center().y() < screen.center().y()) return {icon.left(), icon.bottom() + 1};
  return {icon.left(), icon.top() - menu.height()};
}

std::optional<StatusItemClick> DesktopStatusBar::clickFor(QSystemTrayIcon::ActivationReason reason,
                                                         Qt::KeyboardModifiers modifiers) {
  StatusItemClick click;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      click.button = StatusItemClick::Button::left;
      break;
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::MiddleClick:
      click.button = StatusItemClick::Button::right;
      break;
    default:
      return std::nullopt;
  }
  // The desktop's Super key plays the command key's part, as in the menus' key equivalents.
  if (modifiers.testFlag(Qt::ShiftModifier)) click.modifiers |= kModifierShift;
  if (modifiers.testFlag(Qt::ControlModifier)) click.modifiers |= kModifierControl;
  if (modifiers.testFlag(Qt::AltModifier)) click.modifiers |= kModifierOption;
  if (modifiers.testFlag(Qt::MetaModifier)) click.modifiers |= kModifierCommand;
  return click;
}

StatusItemRef DesktopStatusBar::makeSquareStatusItem() {
  return std::make_shared<DesktopStatusItem>(main_, images_, x11_);
}

}  // namespace orvane::platform::desktop

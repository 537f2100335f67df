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

#include <cmath>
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

class DesktopStatusItem final : public StatusItem {
 public:
  DesktopStatusItem(MainLoop& main, std::filesystem::path images, const std::shared_ptr<XEventPump>& x11,
                    DesktopTrayFacts facts)
      : main_(main), images_(std::move(images)), x11_(x11), facts_(std::move(facts)) {
    appearance_ = TrayAppearance::decide(std::nullopt, std::nullopt, QGuiApplication::palette());
    if (x11_) {
      tray_ = std::make_unique<SystemTrayWatch>(x11_, [this] {
        // Another tray, or other colours: the panel is looked at again once the icon is drawn there.
        panel_.reset();
        chooseSoon();
      });
      // A panel drawn anew (late at the session's start, or in another tint) is looked at again.
      panelDamage_ = std::make_unique<PanelDamageWatch>(x11_, [this] { samplePanelSoon(); });
    }
    // The palette's changes reach the application object.
    if (qApp != nullptr) qApp->installEventFilter(&hook_);
    choose();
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
  void setBarAppearanceHandler(std::function<void()> handler) override {
    appearanceHandler_ = std::move(handler);
  }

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
    const QRect icon = iconGeometry();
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

  // The desktop's facts changed.
  void desktopChanged() { chooseSoon(); }

 private:
  enum class Dock { none, xembed, statusNotifier };

  // Docked in the panel's own XEmbed tray wherever there is one; a StatusNotifierItem host's
  // item where there is none (or the tray is a proxy for the host); else nothing, until one comes.
  Dock wantedDock() const {
    const unsigned long tray = tray_ ? tray_->owner() : 0;
    const bool proxy = tray_ && tray_->isStatusNotifierProxy();
    const std::optional<bool> host =
        facts_.statusNotifierHost ? facts_.statusNotifierHost() : std::optional<bool>(false);
    if (tray != 0 && !proxy) return Dock::xembed;
    if (host == true) return Dock::statusNotifier;
    // A proxy without a host behind it still shows its icons somehow.
    if (tray != 0 && host == false) return Dock::xembed;
    return Dock::none;
  }

  // The watches' news arrive amid their own event handling: the icon changes once that is over.
  void chooseSoon() {
    if (choosing_) return;
    choosing_ = true;
    QTimer::singleShot(0, &hook_, [this] {
      choosing_ = false;
      choose();
    });
  }

  void choose() {
    const Dock dock = wantedDock();
    if (dock == Dock::xembed) {
      const unsigned long tray = tray_->owner();
      if (!xembed_ || xembed_->tray() != tray) {
        xembed_.reset();
        panel_.reset();
        xembed_ = std::make_unique<XEmbedTrayIcon>(
            x11_, tray,
            [this](const XEmbedTrayIcon::Click& click) { clicked(DesktopStatusBar::clickFor(click)); },
            [this] { xembedChanged(); });
      }
      statusNotifierItem_.reset();
    } else {
      xembed_.reset();
      panel_.reset();
      if (panelDamage_) panelDamage_->follow(0);
      if (dock == Dock::statusNotifier && !statusNotifierItem_) {
        statusNotifierItem_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(statusNotifierItem_.get(), &QSystemTrayIcon::activated, &hook_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                           if (const auto click =
                                   DesktopStatusBar::clickFor(reason, QGuiApplication::keyboardModifiers())) {
                             clicked(*click);
                           }
                         });
      }
    }
    if (dock == Dock::none && factsKnown()) {
      SystemLog::noticeOnce("no-tray",
                            "no system tray host is running: Orvane's icon and menu appear once one starts");
    }
    dock_ = dock;
    reassess(true);
  }

  bool factsKnown() const { return !facts_.statusNotifierHost || facts_.statusNotifierHost().has_value(); }

  // Clicks run from the event loop, outside the tray's or the bus's handling of them (a left
  // click's menu runs an event loop of its own until it closes).
  void clicked(StatusItemClick click) {
    QTimer::singleShot(0, &hook_, [this, click] {
      // The press that closes an open menu reaches the icon too: it only closes the menu, as a
      // click on the item does on a menu bar.
      if (menuOpen_ || !clickHandler_) return;
      const auto handler = clickHandler_;
      handler(click);
    });
  }

  // The tray took the icon in, let it go, or gave it another size or place.
  void xembedChanged() {
    if (!xembed_) return;
    if (xembed_->docked()) {
      if (panelDamage_) panelDamage_->follow(xembed_->window());
      // Drawn at the size the tray gave it.
      if (xembed_->size() != drawnSize_) redraw();
      samplePanelSoon();
    }
    reassess(false);
  }

  QRect iconGeometry() const {
    if (xembed_) return xembed_->geometry();
    if (statusNotifierItem_) return statusNotifierItem_->geometry();
    return {};
  }

  // The image at that size in device pixels: a template in the bar's colour, any other image in
  // its own colours; where the bar cannot be looked at, with an outline that keeps it apart from
  // a panel of either tone (templates always, the others while the tone is not known either).
  QImage render(const QSize& pixels) const {
    const bool outlined = appearance_.outlineColor.isValid() &&
                          (isTemplate_ || appearance_.source == TrayAppearance::Source::unknown);
    // Room for the outline within the icon's square.
    const qreal width = outlined ? pixels.width() / 16.0 : 0;
    const QRectF place = QRectF(QPointF(0, 0), QSizeF(pixels)).adjusted(width, width, -width, -width);
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
      QPainter painter(&shape);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      if (imageFile_.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer(imageFile_).render(&painter, place);
      } else {
        painter.drawPixmap(place, QPixmap(imageFile_), QRectF());
      }
    }
    auto tinted = [&shape](const QColor& color) {
      QImage copy = shape;
      QPainter painter(&copy);
      painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
      painter.fillRect(copy.rect(), color);
      return copy;
    };
    // A template is a shape: it takes the bar's own colour.
    const QImage body = isTemplate_ ? tinted(appearance_.templateColor) : shape;
    if (!outlined) return body;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QImage outline = tinted(appearance_.outlineColor);
    for (int step = 0; step < 16; ++step) {
      const qreal angle = step * 3.14159265358979 / 8;
      painter.drawImage(QPointF(width * std::cos(angle), width * std::sin(angle)), outline);
    }
    painter.drawImage(QPoint(0, 0), body);
    return image;
  }

  void redraw() {
    if (imageFile_.isEmpty()) return;
    if (xembed_) {
      drawnSize_ = xembed_->size();
      xembed_->setImage(render(drawnSize_));
      samplePanelSoon();
    }
    if (statusNotifierItem_) {
      const qreal dpr = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
      const QSize pixels(static_cast<int>(size_.width * dpr), static_cast<int>(size_.height * dpr));
      QPixmap pixmap = QPixmap::fromImage(render(pixels));
      pixmap.setDevicePixelRatio(dpr);
      statusNotifierItem_->setIcon(QIcon(pixmap));
      // Shown once it has an image (an empty icon would be an invisible hole in the tray).
      if (!statusNotifierItem_->isVisible()) statusNotifierItem_->show();
    }
  }

  void watch(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) reassess(false);
  }

  // Once what was drawn is on the screen.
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
    if (!xembed_ || !xembed_->docked() || imageFile_.isEmpty()) return;
    const QRect place = xembed_->geometry();
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (screen == nullptr || place.isEmpty()) return;
    const QPoint origin = place.topLeft() - screen->geometry().topLeft();
    const QImage shown = screen->grabWindow(0, origin.x(), origin.y(), place.width(), place.height()).toImage();
    if (shown.isNull()) return;
    const auto panel = TrayAppearance::panelBackground(shown, shown.rect(), render(place.size()));
    if (!panel || panel == panel_) return;
    panel_ = panel;
    reassess(false);
  }

  void reassess(bool redrawAnyway) {
    TrayAppearance next;
    switch (dock_) {
      case Dock::xembed: {
        // The tray's colours and its panel count only while the icon is docked in it.
        const bool docked = xembed_ && xembed_->docked();
        next = TrayAppearance::decide(docked ? tray_->foreground() : std::nullopt,
                                      docked ? panel_ : std::nullopt, QGuiApplication::palette());
        break;
      }
      case Dock::statusNotifier:
        next =
            TrayAppearance::forStatusNotifierHost(facts_.prefersDark ? facts_.prefersDark() : std::nullopt);
        break;
      case Dock::none:
        next = TrayAppearance::decide(std::nullopt, std::nullopt, QGuiApplication::palette());
        break;
    }
    if (next == appearance_ && !redrawAnyway) return;
    const bool toneChanged = next.barIsDark != appearance_.barIsDark;
    appearance_ = next;
    redraw();
    // Told from the event loop: the handler sets images anew.
    if (toneChanged && appearanceHandler_) {
      QTimer::singleShot(0, &hook_, [this] {
        if (const auto handler = appearanceHandler_) handler();
      });
    }
  }

  MainLoop& main_;
  std::filesystem::path images_;
  // Orvane's own X connection: the tray's watches, the docked icon, and the keys the open menu
  // hands on.
  std::shared_ptr<XEventPump> x11_;
  DesktopTrayFacts facts_;
  std::unique_ptr<SystemTrayWatch> tray_;
  std::unique_ptr<PanelDamageWatch> panelDamage_;
  Dock dock_ = Dock::none;
  std::unique_ptr<XEmbedTrayIcon> xembed_;
  QSize drawnSize_;
  std::unique_ptr<QSystemTrayIcon> statusNotifierItem_;
  std::optional<QColor> panel_;
  TrayAppearance appearance_;
  bool sampling_ = false;
  bool choosing_ = false;
  std::function<void(Click)> clickHandler_;
  std::function<void()> appearanceHandler_;
  QString imageFile_;
  Size size_{22, 22};
  bool isTemplate_ = true;
  bool menuOpen_ = false;
  // Last, so that it goes first: nothing of the above is asked once it is gone.
  EventHook hook_{[this](QObject* watched, QEvent* event) { watch(watched, event); }};
};

}  // namespace

DesktopStatusBar::DesktopStatusBar(MainLoop& main, std::filesystem::path images,
                                   std::shared_ptr<XEventPump> x11, DesktopTrayFacts facts)
    : main_(main), images_(std::move(images)), x11_(std::move(x11)), facts_(std::move(facts)) {}

void DesktopStatusBar::desktopChanged() {
  std::erase_if(items_, [](const std::weak_ptr<StatusItem>& item) { return item.expired(); });
  for (const auto& weak : items_) {
    if (const auto item = weak.lock()) static_cast<DesktopStatusItem&>(*item).desktopChanged();
  }
}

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

StatusItemClick DesktopStatusBar::clickFor(const XEmbedTrayIcon::Click& click) {
  StatusItemClick result;
  // A middle click as a right click, as under the trays that keep the right button for a menu
  // of their own.
  result.button = click.button == XEmbedTrayIcon::Click::Button::left ? StatusItemClick::Button::left
                                                                      : StatusItemClick::Button::right;
  if (click.modifiers.shift) result.modifiers |= kModifierShift;
  if (click.modifiers.control) result.modifiers |= kModifierControl;
  if (click.modifiers.option) result.modifiers |= kModifierOption;
  if (click.modifiers.command) result.modifiers |= kModifierCommand;
  return result;
}

StatusItemRef DesktopStatusBar::makeSquareStatusItem() {
  auto item = std::make_shared<DesktopStatusItem>(main_, images_, x11_, facts_);
  items_.push_back(item);
  return item;
}

}  // namespace orvane::platform::desktop

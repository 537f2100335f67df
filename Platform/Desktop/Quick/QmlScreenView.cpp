#include "Platform/Desktop/Quick/QmlScreenView.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSurfaceFormat>

#include <chrono>
#include <functional>

#include "Platform/Desktop/Quick/QmlViewModel.h"

namespace orvane::platform::desktop {

namespace {

// "orvane.screens.info=true" in QT_LOGGING_RULES: when each screen's first frame was drawn, on
// the monotonic clock that other processes share (the footprint benchmark times openings by it).
Q_LOGGING_CATEGORY(screensLog, "orvane.screens", QtWarningMsg)

void polishTree(QQuickItem* item) {
  if (item == nullptr) return;
  for (QQuickItem* child : item->childItems()) polishTree(child);
  item->ensurePolished();
}

// Whether the item is the tree's root or inside it.
bool holds(const QQuickItem* tree, const QQuickItem* item) {
  return item != nullptr && (item == tree || tree->isAncestorOf(item));
}

void collectTexts(const QQuickItem* item, QStringList& out) {
  if (item == nullptr || !item->isVisible() || item->opacity() <= 0) return;
  const QVariant text = item->property("text");
  if (text.isValid() && !text.toString().isEmpty()) out.append(text.toString());
  // A pop-up menu shows its current item's text.
  const QVariant current = item->property("currentText");
  if (current.isValid() && !current.toString().isEmpty()) out.append(current.toString());
  for (const QQuickItem* child : item->childItems()) collectTexts(child, out);
}

// The screen's Qt Quick window: a left press that no item of the screen takes is a press on its
// background, which the window around may answer (a frameless onboarding moves by it).
class ScreenQuickWindow final : public QQuickWindow {
 public:
  explicit ScreenQuickWindow(std::shared_ptr<std::function<void()>> backgroundPress)
      : backgroundPress_(std::move(backgroundPress)) {}

 protected:
  bool event(QEvent* event) override {
    const bool handled = QQuickWindow::event(event);
    if (event->type() != QEvent::MouseButtonPress) return handled;
    // After delivery: an item that took the press grabbed its point.
    auto* press = static_cast<QMouseEvent*>(event);
    const QEventPoint& point = press->point(0);
    const bool taken = press->isAccepted() || press->exclusiveGrabber(point) != nullptr ||
                       !press->passiveGrabbers(point).isEmpty();
    if (!taken && press->button() == Qt::LeftButton && *backgroundPress_) {
      const auto handler = *backgroundPress_;
      handler();
    }
    return handled;
  }

 private:
  std::shared_ptr<std::function<void()>> backgroundPress_;
};

}  // namespace

QmlScreenView::QmlScreenView(std::shared_ptr<QQmlEngine> engine, QString name, ViewModel& model,
                             std::unique_ptr<QmlViewModel> adaptor, std::unique_ptr<QQmlContext> context,
                             QQuickItem* root)
    : engine_(std::move(engine)),
      model_(model),
      adaptor_(std::move(adaptor)),
      context_(std::move(context)),
      window_(nullptr),
      root_(root),
      backgroundPress_(std::make_shared<std::function<void()>>()) {
  window_ = new ScreenQuickWindow(backgroundPress_);
  QSurfaceFormat format = window_->format();
  format.setAlphaBufferSize(8);
  window_->setFormat(format);
  root_->setParentItem(window_->contentItem());
  if (screensLog().isInfoEnabled()) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window_, &QQuickWindow::frameSwapped, window_, [connection, name] {
      QObject::disconnect(*connection);
      const auto now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch());
      qCInfo(screensLog, "first frame of %s at %.6f", qPrintable(name), now.count());
    });
  }
}

QmlScreenView::~QmlScreenView() {
  // Nothing of the screen runs while it goes: the model's changes no longer reach its items
  // (no binding is evaluated on a tree half gone), nor its items' calls the model.
  adaptor_->detach();
  // The item leaves the window while its tree is whole, so that the window lets go of its items
  // (the keyboard's focus, the items waiting for polish) the usual way rather than one by one as
  // the tree is destroyed.
  if (root_) root_->setParentItem(nullptr);
  // Qt Quick can still name one of them as the window's focus item (an item that took the focus
  // while its tree was moving into the window): that window must never run again once the item
  // is gone (every frame asks the focus item), so it goes first, without the frame below.
  if (!window_.isNull() && !root_.isNull() && holds(root_, window_->activeFocusItem())) delete window_.data();
  // The item goes before the context and the model it binds, and as a rule before its window.
  delete root_.data();
  if (!window_.isNull() && QCoreApplication::instance() != nullptr) {
    // The software renderer keeps a picture's texture for as long as Qt Quick caches the picture,
    // through the loss of its last window and past the end of the process. Dropping the pictures
    // that no item shows queues their textures for deletion, which a frame's sync carries out:
    // one frame of the now empty window.
    window_->releaseResources();
    window_->grabWindow();
  }
  delete window_.data();
}

void QmlScreenView::place(QWindow* surface, const QRect& area, const QColor& background) {
  if (window_.isNull()) return;
  if (surface == nullptr) {
    if (window_->parent() != nullptr) {
      window_->hide();
      window_->setParent(nullptr);
    }
    return;
  }
  if (window_->color() != background) window_->setColor(background);
  if (window_->parent() != surface) window_->setParent(surface);
  if (window_->geometry() != area) window_->setGeometry(area);
  if (root_) root_->setSize(area.size());
  if (!window_->isVisible()) window_->show();
}

void QmlScreenView::layout() {
  polishTree(root_);
}

Size QmlScreenView::fittingSize() const {
  if (!root_) return {0, 0};
  return {root_->implicitWidth(), root_->implicitHeight()};
}

void QmlScreenView::setSizeRequestHandler(std::function<void(Size)> handler) {
  sizeRequest_ = std::move(handler);
  if (!root_) return;
  QObject::disconnect(root_, &QQuickItem::implicitWidthChanged, nullptr, nullptr);
  QObject::disconnect(root_, &QQuickItem::implicitHeightChanged, nullptr, nullptr);
  if (!sizeRequest_) return;
  auto request = [this] {
    const Size size = fittingSize();
    if (sizeRequest_ && size.width > 0 && size.height > 0) sizeRequest_(size);
  };
  QObject::connect(root_, &QQuickItem::implicitWidthChanged, root_, request);
  QObject::connect(root_, &QQuickItem::implicitHeightChanged, root_, request);
}

void QmlScreenView::setBackgroundPressHandler(std::function<void()> handler) {
  *backgroundPress_ = std::move(handler);
}

QImage QmlScreenView::grab() {
  if (window_.isNull()) return {};
  return window_->grabWindow();
}

void QmlScreenView::render(QPainter& painter, const QRectF& area) {
  const QImage image = grab();
  if (!image.isNull()) painter.drawImage(area, image);
}

QStringList QmlScreenView::visibleTexts() const {
  QStringList out;
  collectTexts(root_, out);
  return out;
}

}  // namespace orvane::platform::desktop

/*
 * Hosts a QML screen item in a Qt Quick window of its own, which place moves into the desktop
 * view's surface; it keeps the engine, model, adaptor and context it is given for as long as it
 * lives. It also polishes, measures and grabs the item, and reports changes in its implicit size.
 */
#include "Platform/Desktop/QmlScreenView.h"

#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSurfaceFormat>

#include <functional>

#include "Platform/Desktop/QmlViewModel.h"

namespace orvane::platform::desktop {

namespace {

void polishTree(QQuickItem* item) {
  if (item == nullptr) return;
  // Children are polished before their parent, depth first.
  for (QQuickItem* child : item->childItems()) polishTree(child);
  item->ensurePolished();
}

void collectTexts(const QQuickItem* item, QStringList& out) {
  // An invisible or fully transparent item hides its whole subtree, so its children are not
  // visited.
  if (item == nullptr || !item->isVisible() || item->opacity() <= 0) return;
  const QVariant text = item->property("text");
  if (text.isValid() && !text.toString().isEmpty()) out.append(text.toString());
  // A pop-up menu shows its current item's text.
  const QVariant current = item->property("currentText");
  if (current.isValid() && !current.toString().isEmpty()) out.append(current.toString());
  for (const QQuickItem* child : item->childItems()) collectTexts(child, out);
}

}  // namespace

QmlScreenView::QmlScreenView(std::shared_ptr<QQmlEngine> engine, std::shared_ptr<ViewModel> model,
                             std::unique_ptr<QmlViewModel> adaptor, std::unique_ptr<QQmlContext> context,
                             QQuickItem* root)
    : engine_(std::move(engine)),
      model_(std::move(model)),
      adaptor_(std::move(adaptor)),
      context_(std::move(context)),
      window_(new QQuickWindow()),
      root_(root) {
  QSurfaceFormat format = window_->format();
  // An 8-bit alpha buffer lets the Quick window carry transparency.
  format.setAlphaBufferSize(8);
  window_->setFormat(format);
  // As a child of the window's content item, the root is drawn by the window; place later sizes it
  // to the area.
  root_->setParentItem(window_->contentItem());
}

QmlScreenView::~QmlScreenView() {
  // The item goes before its window, the context and the model it binds.
  delete root_.data();
  delete window_.data();
}

void QmlScreenView::place(QWindow* surface, const QRect& area, const QColor& background) {
  if (window_.isNull()) return;
  // A null surface hides and detaches the window; a window never placed is left as it is.
  if (surface == nullptr) {
    if (window_->parent() != nullptr) {
      window_->hide();
      window_->setParent(nullptr);
    }
    return;
  }
  // Each property is set only when it differs, so repeating place with the same values changes
  // nothing.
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
  // Every connection to the root's implicit-size signals is dropped, so a new handler replaces the
  // old one instead of adding to it.
  QObject::disconnect(root_, &QQuickItem::implicitWidthChanged, nullptr, nullptr);
  QObject::disconnect(root_, &QQuickItem::implicitHeightChanged, nullptr, nullptr);
  if (!sizeRequest_) return;
  auto request = [this] {
    const Size size = fittingSize();
    // A zero width or height, as from an empty root, is not reported.
    if (sizeRequest_ && size.width > 0 && size.height > 0) sizeRequest_(size);
  };
  // With the root as context, the connections end when the root is deleted.
  QObject::connect(root_, &QQuickItem::implicitWidthChanged, root_, request);
  QObject::connect(root_, &QQuickItem::implicitHeightChanged, root_, request);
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

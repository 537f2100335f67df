/*
 * Paints a local image file stretched over the item, filled into a rounded rectangle and
 * optionally darkened. Each setter returns early on an equal value; otherwise it stores the value,
 * schedules a repaint with update() and emits its change signal. setSource also loads the file
 * and, when that succeeds, sets the implicit size from it. paint() does all the drawing, using the
 * image as a scaled brush.
 */
#include "Platform/Desktop/Quick/RoundedClipImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane::platform::desktop {

RoundedClipImage::RoundedClipImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void RoundedClipImage::setSource(const QUrl& source) {
  if (source == source_) return;
  source_ = source;
  // Only local files load; any other URL, or a file that fails to decode, leaves a null image, so
  // paint draws nothing and the implicit size keeps its previous value.
  image_ = source.isLocalFile() ? QImage(source.toLocalFile()) : QImage();
  if (!image_.isNull()) setImplicitSize(image_.width(), image_.height());
  update();
  Q_EMIT sourceChanged();
}

void RoundedClipImage::setDim(qreal dim) {
  if (dim == dim_) return;
  dim_ = dim;
  update();
  Q_EMIT dimChanged();
}

void RoundedClipImage::setClipRect(const QRectF& rect) {
  if (rect == clipRect_) return;
  clipRect_ = rect;
  update();
  Q_EMIT clipRectChanged();
}

void RoundedClipImage::setClipRadius(qreal radius) {
  if (radius == clipRadius_) return;
  clipRadius_ = radius;
  update();
  Q_EMIT clipRadiusChanged();
}

void RoundedClipImage::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  // A clip path would cut with hard edges: the picture fills the rounded shape as a brush (what
  // lies outside the item is not drawn).
  QPainterPath shape;
  shape.addRoundedRect(clipRect_, clipRadius_, clipRadius_);
  QBrush picture(image_);
  // Scales the brush so the image spans the whole item: a 200×100 image on a 400×400 item gets
  // factors 2 and 4.
  picture.setTransform(QTransform::fromScale(width() / image_.width(), height() / image_.height()));
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->fillPath(shape, picture);
  // dim is clamped to 0…1 for the alpha, so a dim of 1.5 paints opaque black over the shape.
  if (dim_ > 0) painter->fillPath(shape, QColor::fromRgbF(0, 0, 0, static_cast<float>(std::clamp(dim_, 0.0, 1.0))));
}

}  // namespace orvane::platform::desktop

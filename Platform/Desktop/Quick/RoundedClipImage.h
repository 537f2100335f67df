#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QUrl>

namespace orvane::platform::desktop {

// A picture (a local file, stretched over the item) darkened by `dim` (0: as it is, 1: black),
// drawn only inside the rounded rectangle `clipRect` (in the item's coordinates) with corners of
// `clipRadius` and smooth edges ("import Orvane.Desktop"). It stands in for a rounded mask, which
// Qt Quick's software renderer cannot draw: a picture in the corner of a window with rounded
// corners, a key cap cut out of the picture of a keyboard.
class RoundedClipImage : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(qreal dim READ dim WRITE setDim NOTIFY dimChanged)
  Q_PROPERTY(QRectF clipRect READ roundedClipRect WRITE setClipRect NOTIFY clipRectChanged)
  Q_PROPERTY(qreal clipRadius READ clipRadius WRITE setClipRadius NOTIFY clipRadiusChanged)

 public:
  explicit RoundedClipImage(QQuickItem* parent = nullptr);

  QUrl source() const { return source_; }
  void setSource(const QUrl& source);
  qreal dim() const { return dim_; }
  void setDim(qreal dim);
  // Not clipRect(): that would override QQuickItem's virtual of the same name, which means
  // something else (the visible part of the item).
  QRectF roundedClipRect() const { return clipRect_; }
  void setClipRect(const QRectF& rect);
  qreal clipRadius() const { return clipRadius_; }
  void setClipRadius(qreal radius);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void sourceChanged();
  void dimChanged();
  void clipRectChanged();
  void clipRadiusChanged();

 private:
  QUrl source_;
  QImage image_;
  qreal dim_ = 0;
  QRectF clipRect_;
  qreal clipRadius_ = 0;
};

}  // namespace orvane::platform::desktop

/*
 * Implements the gradient-filled text item. Each setter stores a value only when it differs, asks
 * for a repaint and emits its notify signal; paint draws the text with a pen whose brush is a
 * horizontal gradient across the item.
 */
#include "Platform/Desktop/Quick/GradientText.h"

#include <QLinearGradient>
#include <QPainter>

namespace orvane::platform::desktop {

GradientText::GradientText(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void GradientText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
  Q_EMIT textChanged();
}

void GradientText::setFont(const QFont& font) {
  if (font == font_) return;
  font_ = font;
  update();
  Q_EMIT fontChanged();
}

void GradientText::setStartColor(const QColor& color) {
  if (color == startColor_) return;
  startColor_ = color;
  update();
  Q_EMIT startColorChanged();
}

void GradientText::setEndColor(const QColor& color) {
  if (color == endColor_) return;
  endColor_ = color;
  update();
  Q_EMIT endColorChanged();
}

void GradientText::paint(QPainter* painter) {
  // The gradient spans the item's full width, not the text's: on a 200-wide item the middle colour
  // sits at x=100, wherever the centred text starts and ends.
  QLinearGradient fill(0, 0, width(), 0);
  fill.setColorAt(0, startColor_);
  fill.setColorAt(1, endColor_);
  painter->setRenderHint(QPainter::TextAntialiasing);
  painter->setFont(font_);
  painter->setPen(QPen(QBrush(fill), 0));
  painter->drawText(QRectF(0, 0, width(), height()), Qt::AlignHCenter | Qt::AlignTop, text_);
}

}  // namespace orvane::platform::desktop

#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QString>

namespace orvane::platform::desktop {

// One line of text filled with a gradient from `startColor` at the item's leading edge to
// `endColor` at its trailing edge, centred across the item, its first line at the top as a Text
// item lays it out ("import Orvane.Desktop"). Qt Quick's software renderer draws no shader
// effect, so the fill is painted.
class GradientText : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
  Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
  Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)

 public:
  explicit GradientText(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  QFont font() const { return font_; }
  void setFont(const QFont& font);
  QColor startColor() const { return startColor_; }
  void setStartColor(const QColor& color);
  QColor endColor() const { return endColor_; }
  void setEndColor(const QColor& color);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void textChanged();
  void fontChanged();
  void startColorChanged();
  void endColorChanged();

 private:
  QString text_;
  QFont font_;
  QColor startColor_;
  QColor endColor_;
};

}  // namespace orvane::platform::desktop

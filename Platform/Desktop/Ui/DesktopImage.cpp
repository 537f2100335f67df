/*
 * Loads an image resource either as an SVG renderer or as a bitmap, and keeps its name and natural
 * size beside it. Since the constructor is private, load is the only way to make one, and each
 * image it returns holds exactly one of the two.
 */
#include "Platform/Desktop/Ui/DesktopImage.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace orvane::platform::desktop {

DesktopImage::DesktopImage(std::string name, Size size) : name_(std::move(name)), size_(size) {}

DesktopImage::~DesktopImage() = default;

std::shared_ptr<DesktopImage> DesktopImage::load(std::string name, const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  // The match is exact and case-sensitive: any other extension, ".SVG" included, is read as a
  // bitmap.
  if (file.extension() == ".svg") {
    auto svg = std::make_unique<QSvgRenderer>(path);
    if (!svg->isValid()) return nullptr;
    // The size reported for SVG artwork is its default size.
    const QSizeF s = svg->defaultSize();
    std::shared_ptr<DesktopImage> image(new DesktopImage(std::move(name), {s.width(), s.height()}));
    image->svg_ = std::move(svg);
    return image;
  }
  auto bitmap = std::make_unique<QImage>(path);
  if (bitmap->isNull()) return nullptr;
  std::shared_ptr<DesktopImage> image(new DesktopImage(
      std::move(name), {static_cast<double>(bitmap->width()), static_cast<double>(bitmap->height())}));
  image->bitmap_ = std::move(bitmap);
  return image;
}

// Scales whichever form was loaded to fill the target.
void DesktopImage::draw(QPainter& painter, const QRectF& target) const {
  if (svg_) {
    svg_->render(&painter, target);
  } else if (bitmap_) {
    painter.drawImage(target, *bitmap_);
  }
}

}  // namespace orvane::platform::desktop

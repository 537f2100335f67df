#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Windows.h"

class QPainter;
class QRectF;
class QSvgRenderer;
class QImage;

namespace orvane::platform::desktop {

// An image file among the resources: SVG artwork (drawn sharp at any size) or a bitmap.
class DesktopImage final : public Image {
 public:
  // Null when the file is missing or cannot be read.
  static std::shared_ptr<DesktopImage> load(std::string name, const std::filesystem::path& file);
  ~DesktopImage() override;

  std::string name() const override { return name_; }
  Size size() const override { return size_; }
  void draw(QPainter& painter, const QRectF& target) const;

 private:
  DesktopImage(std::string name, Size size);
  std::string name_;
  Size size_;
  std::unique_ptr<QSvgRenderer> svg_;
  std::unique_ptr<QImage> bitmap_;
};

}  // namespace orvane::platform::desktop

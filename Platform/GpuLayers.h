#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Geometry.h"
#include "Platform/Windows.h"

namespace orvane::platform {

// Views hosting a GPU layer that can ask for extended dynamic range.

inline constexpr std::int64_t kPixelFormatBGRA8Unorm = 80;
inline constexpr std::int64_t kPixelFormatBGR10A2Unorm = 94;
inline constexpr std::int64_t kPixelFormatRGBA16Float = 115;

struct LayerConfig {
  bool wantsExtendedDynamicRangeContent = false;
  std::int64_t pixelFormat = kPixelFormatBGRA8Unorm;
  std::string colorSpace{};  // e.g. "kCGColorSpaceExtendedLinearSRGB"
  bool framebufferOnly = true;
  bool opaque = true;
  std::string compositingFilter{};
  std::optional<Rgba> backgroundColor{};
  double opacity = 1.0;
  friend bool operator==(const LayerConfig&, const LayerConfig&) = default;
};

// A view hosting a GPU layer and its own command queue.
class GpuLayerView : public View {
 public:
  // False when the system has no GPU device: every frame then fails.
  virtual bool hasCommandQueue() const = 0;
  virtual const LayerConfig& layerConfig() const = 0;
  virtual void configureLayer(const LayerConfig& config) = 0;
  virtual Rect layerFrame() const = 0;
  virtual void setLayerFrame(const Rect& frame) = 0;
  virtual Size drawableSize() const = 0;
  virtual void setDrawableSize(const Size& size) = 0;
  // Renders one frame that only clears the drawable to `clear`, presents and commits it.
  // False at the first missing piece (queue, command buffer, drawable, encoder).
  virtual bool presentClear(const Rgba& clear, std::string_view commandBufferLabel = {}) = 0;
};

class Gpu {
 public:
  virtual ~Gpu() = default;
  virtual std::shared_ptr<GpuLayerView> makeLayerView(const Rect& frame) = 0;
};

}  // namespace orvane::platform

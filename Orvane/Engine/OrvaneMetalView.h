#pragma once

#include <memory>

#include "Platform/Platform.h"

namespace orvane {

// The extended-range backdrop of the screens' "Orvane" look: every view it makes hosts the one
// shared GPU layer (made on first use, kept for the life of this object), which is cleared to white
// once per view made and then left as it is: no timer runs. The composition root keeps one for the
// process; a layer can sit in one view at a time, so the newest view takes it.
class OrvaneMetalView {
 public:
  static constexpr std::int64_t kPixelFormat = platform::kPixelFormatBGR10A2Unorm;
  static constexpr const char* kColorSpace = "kCGColorSpaceDisplayP3_PQ";
  static constexpr const char* kCommandBufferLabel = "RenderFrameCommandBuffer";

  explicit OrvaneMetalView(const platform::Platform& platform);

  // A new layer-backed view holding the shared layer, with one frame presented (skipped when the
  // layer has no drawable to give).
  platform::ViewRef makeView(const platform::Rect& frame = {});

  // The shared layer; null before the first view.
  const std::shared_ptr<platform::GpuLayerView>& sharedLayer() const { return sharedLayer_; }

 private:
  platform::WindowSystem& windows_;
  platform::Gpu& gpu_;
  std::shared_ptr<platform::GpuLayerView> sharedLayer_;
};

}  // namespace orvane

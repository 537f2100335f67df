/*
 * Tests OrvaneMetalView on a simulated portable Mac. Its views share a single EDR layer, made by
 * the first makeView, that moves to the newest view and sizes its drawable to it. The layer
 * presents one frame per sized view and starts no timer. A view made without a size still gets the
 * layer but no frame.
 */
#include <gtest/gtest.h>

#include "Orvane/Engine/OrvaneMetalView.h"
#include "Platform/Sim/SimMac.h"

namespace orvane {
namespace {

// A second view takes the shared layer from the first. The drawable follows the newest view's 120
// by 80 size.
TEST(OrvaneMetalView, ViewsShareOneLayerThatPresentsOnceEachAndRunsNoTimer) {
  auto mac = sim::SimMac::portableWithXdr();
  OrvaneMetalView metal(mac->platform());

  auto first = metal.makeView({0, 0, 300, 200});
  auto layer = std::dynamic_pointer_cast<sim::SimView>(metal.sharedLayer());
  ASSERT_TRUE(layer);
  auto second = metal.makeView({0, 0, 120, 80});

  EXPECT_EQ(metal.sharedLayer(), layer);  // made once
  EXPECT_TRUE(first->wantsLayer());
  EXPECT_TRUE(first->subviews().empty());  // the newest view took the layer
  ASSERT_EQ(second->subviews().size(), 1u);
  EXPECT_EQ(second->subviews()[0], layer);

  const auto& config = layer->layerConfig();
  EXPECT_TRUE(config.wantsExtendedDynamicRangeContent);
  EXPECT_EQ(config.pixelFormat, platform::kPixelFormatBGR10A2Unorm);
  EXPECT_EQ(config.colorSpace, "kCGColorSpaceDisplayP3_PQ");
  EXPECT_DOUBLE_EQ(config.opacity, 0.1);
  EXPECT_FALSE(config.opaque);
  EXPECT_EQ(layer->layerFrame(), (platform::Rect{0, 0, 9999, 9999}));
  EXPECT_EQ(layer->drawableSize(), (platform::Size{120, 80}));

  // One frame is presented per sized view, so index 1 is the second view's frame.
  ASSERT_EQ(layer->presentedFrameCount(), 2u);
  EXPECT_EQ(layer->recentFrames()[1].clear, platform::Rgba::white());
  EXPECT_EQ(layer->recentFrames()[1].commandBufferLabel, "RenderFrameCommandBuffer");
  EXPECT_EQ(mac->loop().liveTimerCount(), 0u);
}

// A view with no size still holds the layer, but no frame is presented for it.
TEST(OrvaneMetalView, ViewWithoutSizeSkipsItsFrame) {
  auto mac = sim::SimMac::portableWithXdr();
  OrvaneMetalView metal(mac->platform());
  auto view = metal.makeView();
  auto layer = std::dynamic_pointer_cast<sim::SimView>(metal.sharedLayer());
  EXPECT_EQ(layer->presentedFrameCount(), 0u);
  EXPECT_EQ(view->subviews().size(), 1u);
}

}  // namespace
}  // namespace orvane

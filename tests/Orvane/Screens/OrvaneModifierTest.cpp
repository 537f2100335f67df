/*
 * Checks how the modifier wraps a content view. Given a Metal view, it returns a group at the
 * content's frame. The group holds the content, moved to the origin, and above it an overlay
 * masked by the content that carries the extended-range layer, and the shared layer gets the blend
 * mode and the extended-range flag. Given a null Metal view, the modifier is pass-through and
 * returns the content unchanged at its own frame.
 */
#include <gtest/gtest.h>

#include "Orvane/Engine/OrvaneMetalView.h"
#include "Orvane/Screens/OrvaneModifier.h"
#include "Platform/Sim/SimMac.h"

namespace orvane {
namespace {

TEST(OrvaneModifier, LaysTheExtendedRangeLayerOverTheContent) {
  auto mac = sim::SimMac::portableWithXdr();
  OrvaneMetalView metal(mac->platform());
  OrvaneModifier modifier(mac->windows(), &metal);
  auto content = mac->windows().makeView({30, 40, 300, 200});
  auto group = modifier.apply(content);

  EXPECT_EQ(group->frame(), (platform::Rect{30, 40, 300, 200}));
  const auto parts = group->subviews();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], content);  // below
  // The content is placed in the group's coordinates: its origin 30,40 becomes 0,0 while its size
  // stays 300 by 200.
  EXPECT_EQ(content->frame(), (platform::Rect{0, 0, 300, 200}));
  EXPECT_EQ(parts[1]->maskView(), content);  // the overlay shows only where the content draws
  ASSERT_EQ(parts[1]->subviews().size(), 1u);
  EXPECT_TRUE(modifier.isExtendedRangeLayer(*parts[1]->subviews()[0]));
  EXPECT_FALSE(modifier.isExtendedRangeLayer(*content));
  EXPECT_EQ(metal.sharedLayer()->layerConfig().compositingFilter, OrvaneModifier::kBlendMode);
  EXPECT_TRUE(metal.sharedLayer()->layerConfig().wantsExtendedDynamicRangeContent);
}

TEST(OrvaneModifier, PassesThroughWithoutExtendedRange) {
  auto mac = sim::SimMac::portableWithXdr();
  OrvaneModifier modifier(mac->windows(), nullptr);
  auto content = mac->windows().makeView({30, 40, 300, 200});
  EXPECT_TRUE(modifier.isPassThrough());
  EXPECT_EQ(modifier.apply(content), content);
  EXPECT_EQ(content->frame(), (platform::Rect{30, 40, 300, 200}));
  EXPECT_FALSE(modifier.isExtendedRangeLayer(*content));
}

}  // namespace
}  // namespace orvane

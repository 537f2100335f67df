#pragma once

#include "Platform/Windows.h"

namespace orvane {

class OrvaneMetalView;

// The screens' "Orvane" look: lays the extended-range view over a content view, masked by the
// content and drawn with the multiply blend, flattened with the content into one group clipped
// to the content's frame, so that the content is lifted into the display's headroom where it is
// drawn and nowhere else. Without an extended-range view maker (a desktop without EDR) it passes
// the content through unchanged. Main loop only.
class OrvaneModifier {
 public:
  static constexpr const char* kBlendMode = "multiplyBlendMode";

  // `metal` may be null: the pass-through.
  OrvaneModifier(platform::WindowSystem& windows, OrvaneMetalView* metal) : windows_(windows), metal_(metal) {}

  bool isPassThrough() const { return metal_ == nullptr; }

  // The modified view: a group view with the content's frame holding the content (moved to the
  // group's origin) and the overlay above it; the content itself when passing through.
  platform::ViewRef apply(platform::ViewRef content);

  // Whether the view is the extended-range layer this look lays over content.
  bool isExtendedRangeLayer(const platform::View& view) const;

 private:
  platform::WindowSystem& windows_;
  OrvaneMetalView* metal_;
};

}  // namespace orvane

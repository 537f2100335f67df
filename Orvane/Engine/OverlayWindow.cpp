/*
 * Holds the shared window setup for screen overlays and the close step for windows whose owner
 * keeps a reference.
 */
#include "Orvane/Engine/OverlayWindow.h"

namespace orvane {

// Takes props by value and overwrites only the overlay fields, so every other field the caller
// passed comes back unchanged.
platform::WindowProps overlayWindowProps(platform::WindowProps props, platform::Rgba background,
                                         double alpha) {
  props.styleMask = platform::kStyleMaskFullSizeContentView;
  props.titleVisible = true;
  props.titlebarAppearsTransparent = true;
  props.backgroundColor = background;
  props.opaque = false;
  props.hasShadow = false;
  props.alphaValue = alpha;
  props.ignoresMouseEvents = true;
  props.level = 1000;
  props.collectionBehavior = platform::kCollectionCanJoinAllSpaces | platform::kCollectionStationary |
                             platform::kCollectionFullScreenAuxiliary;
  props.movableByWindowBackground = true;
  return props;
}

void closeOwnedWindow(platform::Window& window) {
  auto props = window.props();
  // This is set before close, because close reads it.
  props.releasedWhenClosed = false;
  window.setProps(props);
  window.close();
}

}  // namespace orvane

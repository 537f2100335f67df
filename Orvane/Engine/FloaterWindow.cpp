/*
 * Creates per-display trigger windows: a borderless, non-deferred platform window of the floater
 * kind over the given rect, wrapped in a shared FloaterWindow.
 */
#include "Orvane/Engine/FloaterWindow.h"

namespace orvane {

std::shared_ptr<FloaterWindow> FloaterWindow::make(platform::WindowSystem& windows,
                                                   const platform::Rect& contentRect) {
  platform::WindowInit init;
  init.contentRect = contentRect;
  init.styleMask = platform::kStyleMaskBorderless;
  init.deferred = false;
  init.kind = platform::WindowKind::Floater;
  auto window = windows.createWindow(init);
  // When the window system refuses the window the result is null, so callers must check it before
  // use.
  if (!window) return nullptr;
  return std::shared_ptr<FloaterWindow>(new FloaterWindow(std::move(window)));
}

}  // namespace orvane

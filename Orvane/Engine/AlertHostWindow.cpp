/*
 * Builds a borderless window the size of the given screen, with a clear background and released
 * when closed, for an alert sheet to hang from; returns null when the window cannot be created.
 */
#include "Orvane/Engine/AlertHostWindow.h"

namespace orvane {

platform::WindowRef makeAlertHostWindow(const platform::ScreenRef& screen, platform::WindowSystem& windows) {
  platform::WindowInit init;
  // A null screen leaves the init's default content rect.
  if (screen) init.contentRect = {0, 0, screen->frame().width, screen->frame().height};
  init.styleMask = platform::kStyleMaskBorderless;
  init.deferred = false;
  init.screen = screen;
  platform::WindowRef host = windows.createWindow(init);
  if (!host) return nullptr;
  platform::WindowProps props = host->props();
  props.backgroundColor = platform::Rgba::clear();
  props.releasedWhenClosed = true;
  host->setProps(props);
  return host;
}

}  // namespace orvane

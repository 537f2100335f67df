/*
 * Builds settings windows on top of the simulated windows and lets tests click their toolbar
 * items. makeSettingsWindow creates a 450 by 300 window that is kept when closed, wraps it with
 * its items and click handler, and remembers it. A click is checked against the items, and the
 * handler call is posted to the main loop.
 */
#include "Platform/Sim/SimSettingsWindows.h"

#include <algorithm>

namespace orvane::sim {

SimSettingsWindow::SimSettingsWindow(SimMainLoop& loop, SimWindowRef window,
                                     std::vector<platform::SettingsToolbarItem> items,
                                     std::function<void(std::string_view)> itemClicked)
    : loop_(loop),
      window_(std::move(window)),
      items_(std::move(items)),
      itemClicked_(std::make_shared<std::function<void(std::string_view)>>(std::move(itemClicked))) {}

void SimSettingsWindow::selectItem(std::string_view identifier) {
  // Only records the identifier; it is not checked against the items.
  selected_ = std::string(identifier);
}

bool SimSettingsWindow::click(std::string_view identifier) {
  const bool known = std::any_of(items_.begin(), items_.end(),
                                 [&](const auto& item) { return item.identifier == identifier; });
  if (!known) return false;
  // The posted task holds only a weak reference, so it does nothing if the settings window is
  // destroyed before the loop runs it.
  std::weak_ptr<std::function<void(std::string_view)>> weak = itemClicked_;
  loop_.post([weak, id = std::string(identifier)] {
    if (auto handler = weak.lock(); handler && *handler) (*handler)(id);
  });
  return true;
}

std::shared_ptr<platform::SettingsWindow> SimSettingsWindows::makeSettingsWindow(
    std::vector<platform::SettingsToolbarItem> items, std::function<void(std::string_view identifier)> itemClicked) {
  platform::WindowInit init;
  init.contentRect = {0, 0, 450, 300};
  init.styleMask = platform::kStyleMaskTitled | platform::kStyleMaskClosable | platform::kStyleMaskMiniaturizable;
  auto window = std::static_pointer_cast<SimWindow>(windows_.createWindow(init));
  auto props = window->props();
  props.releasedWhenClosed = false;
  window->setProps(props);
  auto made = std::make_shared<SimSettingsWindow>(loop_, std::move(window), std::move(items), std::move(itemClicked));
  made_.push_back(made);
  return made;
}

}  // namespace orvane::sim

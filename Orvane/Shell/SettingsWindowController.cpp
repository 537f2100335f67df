/*
 * Builds the settings window once from a list of panes and switches its single content area
 * between them. The constructor turns the panes' items into the toolbar, routes toolbar clicks to
 * selectPane, and asks the view factory for every pane's view up front, all sharing one window
 * reference. selectPane records the chosen identifier, retitles the window, swaps in the pane's
 * view and resizes the window to the pane's width and the view's ideal or catalogued height. show
 * reselects the remembered pane, or the first, before ordering the window front.
 */
#include "Orvane/Shell/SettingsWindowController.h"

#include "Orvane/Shell/ModalWindowPresenter.h"
#include "Orvane/Shell/ScreenCatalogue.h"

namespace orvane {

// Every pane gets a content width of 450; the identifier strings are the keys that selectPane and
// paneView look up.
std::vector<SettingsPane> SettingsWindowController::applicationPanes() {
  return {
      {{"general", "General", "gearshape.2.fill", "General Preferences"}, 450, ScreenKind::generalPane},
      {{"shortcuts", "Shortcuts", "keyboard.fill", "Keyboard Shortcuts"}, 450, ScreenKind::shortcutsPane},
      {{"automations", "Automations", "battery.100", "Automations"}, 450, ScreenKind::automationsPane},
      {{"about", "About", "sun.max", "About"}, 450, ScreenKind::aboutPane},
  };
}

SettingsWindowController::SettingsWindowController(platform::SettingsWindows& settingsWindows,
                                                   platform::Application& application, ScreenViewFactory& views,
                                                   std::vector<SettingsPane> panes)
    : application_(application), panes_(std::move(panes)) {
  std::vector<platform::SettingsToolbarItem> items;
  for (const auto& pane : panes_) items.push_back(pane.item);
  // The toolbar callback does nothing if it runs after this controller's lifetime has ended.
  const auto alive = lifetime_.token();
  settingsWindow_ = settingsWindows.makeSettingsWindow(std::move(items), [this, alive](std::string_view identifier) {
    if (alive) selectPane(identifier);
  });
  // One reference is filled before any view is made, so every pane's view can reach the settings
  // window.
  auto windowRef = std::make_shared<HostWindowRef>();
  windowRef->set(settingsWindow_->window());
  for (const auto& pane : panes_) views_[pane.item.identifier] = views.makeView(pane.screen, windowRef);
}

const SettingsPane* SettingsWindowController::pane(std::string_view identifier) const {
  for (const auto& p : panes_) {
    if (p.item.identifier == identifier) return &p;
  }
  return nullptr;
}

platform::ViewRef SettingsWindowController::paneView(std::string_view identifier) const {
  const auto it = views_.find(identifier);
  return it == views_.end() ? nullptr : it->second;
}

void SettingsWindowController::selectPane(std::string_view identifier) {
  const SettingsPane* chosen = pane(identifier);
  if (chosen == nullptr) return;
  selected_ = chosen->item.identifier;
  settingsWindow_->selectItem(selected_);
  const auto window = settingsWindow_->window();
  auto props = window->props();
  props.title = chosen->item.title;
  window->setProps(props);

  const auto view = paneView(selected_);
  // The view is replaced only when it differs, so reselecting the shown pane leaves it in place.
  if (window->contentView() != view) window->setContentView(view);
  // The window takes the pane's size, keeping its top-left corner.
  platform::Size size{chosen->contentWidth, ScreenCatalogue::of(chosen->screen).defaultSize.height};
  if (view) {
    view->layoutSubtreeIfNeeded();
    if (const auto ideal = ModalWindowPresenter::idealContentSize(*view)) size.height = ideal->height;
  }
  const platform::Rect before = window->frame();
  window->setContentSize(size);
  const platform::Rect after = window->frame();
  // Keeps the top edge fixed. Example: a frame at y=100 with height 300 has maxY 400; resized to
  // height 500, it is placed at y=400-500=-100.
  window->setFrame({before.minX(), before.maxY() - after.height, after.width, after.height}, true);
}

void SettingsWindowController::show() {
  // The content is given again: a closed window lets go of it.
  if (!panes_.empty()) selectPane(selected_.empty() ? panes_.front().item.identifier : selected_);
  application_.activate(false);
  settingsWindow_->window()->makeKeyAndOrderFront();
}

}  // namespace orvane

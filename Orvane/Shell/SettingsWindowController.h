#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Shell/ScreenViewFactory.h"
#include "Platform/Lifetime.h"
#include "Platform/Application.h"
#include "Platform/SettingsWindows.h"

namespace orvane {

// One pane of the settings window.
struct SettingsPane {
  platform::SettingsToolbarItem item;
  double contentWidth = 450;
  ScreenKind screen;
};

// The settings window: a toolbar of panes over one content area. Made once and kept: every
// pane's view is made with it and lives as long, so a pane keeps its state between showings.
// Main loop only.
class SettingsWindowController {
 public:
  // General, Shortcuts, Automations, About.
  static std::vector<SettingsPane> applicationPanes();

  SettingsWindowController(platform::SettingsWindows& settingsWindows, platform::Application& application,
                           ScreenViewFactory& views, std::vector<SettingsPane> panes);
  SettingsWindowController(const SettingsWindowController&) = delete;
  SettingsWindowController& operator=(const SettingsWindowController&) = delete;

  // Shows the window with the pane last shown, or the first one when none has been shown yet,
  // bringing the application to the front.
  void show();
  // Switches to the pane (a toolbar click); an unknown identifier does nothing.
  void selectPane(std::string_view identifier);

  // The pane shown now; empty before the first show.
  const std::string& selectedPane() const { return selected_; }
  const std::vector<SettingsPane>& panes() const { return panes_; }
  platform::ViewRef paneView(std::string_view identifier) const;
  platform::WindowRef window() const { return settingsWindow_->window(); }

 private:
  const SettingsPane* pane(std::string_view identifier) const;

  platform::Application& application_;
  std::vector<SettingsPane> panes_;
  std::map<std::string, platform::ViewRef, std::less<>> views_;
  std::shared_ptr<platform::SettingsWindow> settingsWindow_;
  platform::Lifetime lifetime_;
  std::string selected_;
};

}  // namespace orvane

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/SettingsWindows.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimWindows.h"

namespace orvane::sim {

class SimSettingsWindow final : public platform::SettingsWindow {
 public:
  SimSettingsWindow(SimMainLoop& loop, SimWindowRef window, std::vector<platform::SettingsToolbarItem> items,
                    std::function<void(std::string_view)> itemClicked);

  platform::WindowRef window() const override { return window_; }
  void selectItem(std::string_view identifier) override;
  std::string selectedItem() const override { return selected_; }

  // For tests
  const std::vector<platform::SettingsToolbarItem>& items() const { return items_; }
  const SimWindowRef& simWindow() const { return window_; }
  // The user clicks the toolbar item (the click is heard at the next runReady/advance). False
  // for an identifier the toolbar does not have.
  bool click(std::string_view identifier);

 private:
  SimMainLoop& loop_;
  SimWindowRef window_;
  std::vector<platform::SettingsToolbarItem> items_;
  std::shared_ptr<std::function<void(std::string_view)>> itemClicked_;
  std::string selected_;
};

// Settings windows: titled, closable and miniaturisable windows with a toolbar, made hidden.
// Keeps every window it made.
class SimSettingsWindows final : public platform::SettingsWindows {
 public:
  SimSettingsWindows(SimMainLoop& loop, SimWindows& windows) : loop_(loop), windows_(windows) {}

  std::shared_ptr<platform::SettingsWindow> makeSettingsWindow(
      std::vector<platform::SettingsToolbarItem> items,
      std::function<void(std::string_view identifier)> itemClicked) override;

  const std::vector<std::shared_ptr<SimSettingsWindow>>& made() const { return made_; }

 private:
  SimMainLoop& loop_;
  SimWindows& windows_;
  std::vector<std::shared_ptr<SimSettingsWindow>> made_;
};

}  // namespace orvane::sim

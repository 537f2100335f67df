#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ChangeSignal.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/SettingsWindows.h"
#include "Platform/ViewModel.h"

namespace orvane::platform::desktop {

// What a settings window's toolbar shows and does, for its QML view. Properties: items
// (records "identifier", "title", "symbolName", "accessibilityDescription"), selected (the
// selected item's identifier). Action: click(identifier), which tells the owner as a main-loop
// task. Main loop only.
class SettingsToolbarModel final : public ViewModel {
 public:
  SettingsToolbarModel(MainLoop& main, std::vector<SettingsToolbarItem> items,
                       std::function<void(std::string_view identifier)> itemClicked);
  ~SettingsToolbarModel() override;

  void select(std::string_view identifier);
  const std::string& selected() const { return selected_; }

  std::vector<std::string> propertyNames() const override;
  std::vector<std::string> actionNames() const override;
  ViewValue property(std::string_view name) const override;
  bool isWritable(std::string_view) const override { return false; }
  bool setProperty(std::string_view, const ViewValue&) override { return false; }
  bool invoke(std::string_view action, const std::vector<ViewScalar>& arguments) override;
  Observation observeChanged(std::function<void()> handler) override;

 private:
  MainLoop& main_;
  std::vector<SettingsToolbarItem> items_;
  std::function<void(std::string_view)> itemClicked_;
  std::string selected_;
  ChangeSignal changed_;
  Lifetime lifetime_;
};

}  // namespace orvane::platform::desktop

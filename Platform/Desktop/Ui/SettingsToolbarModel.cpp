/*
 * Serves a settings toolbar's items and its selection to a view as the properties "items" and
 * "selected", and takes the view's "click" action. select() changes the selection and notifies
 * observers; a click on a known identifier reaches the owner's callback later, through the main
 * loop.
 */
#include "Platform/Desktop/Ui/SettingsToolbarModel.h"

#include <algorithm>

namespace orvane::platform::desktop {

SettingsToolbarModel::SettingsToolbarModel(MainLoop& main, std::vector<SettingsToolbarItem> items,
                                           std::function<void(std::string_view identifier)> itemClicked)
    : main_(main), items_(std::move(items)), itemClicked_(std::move(itemClicked)) {}

SettingsToolbarModel::~SettingsToolbarModel() = default;

void SettingsToolbarModel::select(std::string_view identifier) {
  // Selecting the current identifier again sends no notification.
  if (selected_ == identifier) return;
  selected_ = std::string(identifier);
  changed_.notify();
}

std::vector<std::string> SettingsToolbarModel::propertyNames() const {
  return {"items", "selected"};
}

std::vector<std::string> SettingsToolbarModel::actionNames() const {
  return {"click"};
}

ViewValue SettingsToolbarModel::property(std::string_view name) const {
  if (name == "selected") return selected_;
  // Any unknown property name gives an empty value.
  if (name != "items") return std::monostate{};
  ViewRecords records;
  for (const auto& item : items_) {
    records.push_back({{"identifier", item.identifier},
                       {"title", item.title},
                       {"symbolName", item.symbolName},
                       {"accessibilityDescription", item.accessibilityDescription}});
  }
  return records;
}

bool SettingsToolbarModel::invoke(std::string_view action, const std::vector<ViewScalar>& arguments) {
  if (action != "click") return false;
  // A click with no argument, with a non-string argument or with an unknown identifier still
  // counts as handled (true), but reaches no one.
  const auto* identifier = arguments.empty() ? nullptr : std::get_if<std::string>(&arguments.front());
  if (identifier == nullptr || std::none_of(items_.begin(), items_.end(),
                                            [&](const auto& item) { return item.identifier == *identifier; }))
    return true;
  // The owner hears of the click after the view's event, as a main-loop task.
  main_.post([this, alive = lifetime_.token(), clicked = *identifier] {
    if (alive && itemClicked_) itemClicked_(clicked);
  });
  return true;
}

Observation SettingsToolbarModel::observeChanged(std::function<void()> handler) {
  return changed_.observe(std::move(handler));
}

}  // namespace orvane::platform::desktop

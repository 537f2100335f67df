/*
 * Backs the General settings pane. Each setting pairs a stored preference with a mirror whose
 * change handler writes the preference and runs the setting's side effect. The view reaches the
 * pane through the named properties and the paneShown action set up in defineTable. paneShown
 * reloads every mirror from the preferences, and each setter edits a single mirror. Dock icon
 * changes switch the activation policy; hiding the icon also brings the window back on a later
 * main-loop turn, guarded by the pane's lifetime.
 */
#include "Orvane/Screens/GeneralView.h"

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/PreferenceKeys.h"

namespace orvane {
namespace {

// Builds one record per case, in allCases order, each holding its raw text under "text" for the
// pickers.
template <RawTextEnum E>
ViewRecords caseItems() {
  ViewRecords items;
  for (E value : allCases<E>()) items.push_back({{"text", std::string(rawValue(value))}});
  return items;
}

}  // namespace

// The preference properties are declared, and so built, before the mirrors whose handlers write
// them. The mirrors start from fixed defaults until paneShown loads the stored values.
GeneralView::GeneralView(platform::Preferences& standard, platform::NotificationCenter& center,
                         platform::MainLoop& main, LoginItemSwitch& loginItem,
                         ApplicationActivation& activation)
    : center_(center),
      main_(main),
      loginItem_(loginItem),
      activation_(activation),
      showDockIconDefaults_(preference_keys::showDockIcon.in(standard)),
      syncBrightnessDefaults_(preference_keys::syncBrightness.in(standard)),
      hideOrvaneIndicatorDefaults_(preference_keys::hideOrvaneIndicator.in(standard)),
      useWhiteFallbackDefaults_(preference_keys::useWhiteFallback.in(standard)),
      launchTypeDefaults_(preference_keys::launchType.in(standard)),
      useDisplayTypesDefaults_(preference_keys::useDisplayTypes.in(standard)),
      showDockIcon_(false, [this](bool v) { dockIconChanged(v); }),
      syncBrightness_(false, [this](bool v) { syncBrightnessDefaults_.set(v); }),
      hideOrvaneIndicator_(false, [this](bool v) { hideOrvaneIndicatorDefaults_.set(v); }),
      useWhiteFallback_(false, [this](bool v) { fallbackChanged(v); }),
      launchTypeState_(LaunchType::no_launch_at_login, [this](LaunchType v) { launchTypeChanged(v); }),
      useDisplayType_(UseDisplayTypes::all_displays, [this](UseDisplayTypes v) { displayTypeChanged(v); }) {
  defineTable();
}

GeneralView::~GeneralView() = default;

void GeneralView::defineTable() {
  defineProperty("contentWidth", [] { return kContentWidth; });
  // Binds a named Bool property to a getter and setter pair. The setter converts the view's value
  // with viewBool and also hands it the current value.
  const auto boolProperty = [this](const char* name, bool (GeneralView::*get)() const,
                                   void (GeneralView::*set)(bool)) {
    defineProperty(
        name, [this, get] { return (this->*get)(); },
        [this, get, set](const ViewValue& v) { (this->*set)(viewBool(v, (this->*get)())); });
  };
  boolProperty("showDockIcon", &GeneralView::showDockIcon, &GeneralView::setShowDockIcon);
  boolProperty("syncBrightness", &GeneralView::syncBrightness, &GeneralView::setSyncBrightness);
  boolProperty("hideOrvaneIndicator", &GeneralView::hideOrvaneIndicator,
               &GeneralView::setHideOrvaneIndicator);
  boolProperty("useWhiteFallback", &GeneralView::useWhiteFallback, &GeneralView::setUseWhiteFallback);
  defineProperty(
      "launchType", [this] { return std::string(rawValue(launchType())); },
      [this](const ViewValue& v) {
        // A text that is not a raw value of LaunchType is ignored, and the setting stays as it
        // was.
        if (auto value = fromRawValue<LaunchType>(viewText(v))) setLaunchType(*value);
      });
  defineProperty(
      "useDisplayTypes", [this] { return std::string(rawValue(useDisplayType())); },
      [this](const ViewValue& v) {
        if (auto value = fromRawValue<UseDisplayTypes>(viewText(v))) setUseDisplayType(*value);
      });
  defineProperty("launchTypeItems", [] { return caseItems<LaunchType>(); });
  defineProperty("useDisplayTypesItems", [] { return caseItems<UseDisplayTypes>(); });
  defineAction("paneShown", [this](const std::vector<ViewScalar>&) { paneShown(); });
}

void GeneralView::paneShown() {
  // The settings container first (the four check boxes), then each picker as it is shown.
  showDockIcon_.assign(showDockIconDefaults_.get());
  syncBrightness_.assign(syncBrightnessDefaults_.get());
  hideOrvaneIndicator_.assign(hideOrvaneIndicatorDefaults_.get());
  useWhiteFallback_.assign(useWhiteFallbackDefaults_.get());
  launchTypeState_.assign(launchTypeDefaults_.get());
  useDisplayType_.assign(useDisplayTypesDefaults_.get());
  // Signalled once, after all six mirrors are loaded.
  changed();
}

void GeneralView::setShowDockIcon(bool value) {
  edit(showDockIcon_, value);
}
void GeneralView::setSyncBrightness(bool value) {
  edit(syncBrightness_, value);
}
void GeneralView::setHideOrvaneIndicator(bool value) {
  edit(hideOrvaneIndicator_, value);
}
void GeneralView::setUseWhiteFallback(bool value) {
  edit(useWhiteFallback_, value);
}
void GeneralView::setLaunchType(LaunchType value) {
  edit(launchTypeState_, value);
}
void GeneralView::setUseDisplayType(UseDisplayTypes value) {
  edit(useDisplayType_, value);
}

void GeneralView::dockIconChanged(bool show) {
  if (show) {
    activation_.setActivationPolicy(platform::ActivationPolicy::Regular);
  } else {
    activation_.setActivationPolicy(platform::ActivationPolicy::Accessory);
    // Leaving the Dock deactivates the application; bring the settings window back once the
    // policy has taken effect, on the next turn of the main loop.
    main_.post([alive = lifetime_.token(), &activation = activation_] {
      if (!alive) return;
      activation.activateIgnoringOtherApps();
      activation.orderFrontFirstWindow();
    });
  }
  showDockIconDefaults_.set(show);
}

void GeneralView::launchTypeChanged(LaunchType value) {
  launchTypeDefaults_.set(value);
  // Reads the stored value back, so any launch type other than no_launch_at_login turns the login
  // item on.
  loginItem_.setEnabled(launchTypeDefaults_.get() != LaunchType::no_launch_at_login);
}

void GeneralView::displayTypeChanged(UseDisplayTypes value) {
  useDisplayTypesDefaults_.set(value);
  // Every call asks for a restart, whatever the previous display filter was.
  center_.post(std::string(notification_names::restartOrvane));
}

void GeneralView::fallbackChanged(bool value) {
  // The stored value is read before writing so that a restart follows only a real change. Loading
  // a stored true into the mirror calls this with true, finds true already stored, and posts
  // nothing.
  const bool stored = useWhiteFallbackDefaults_.get();
  useWhiteFallbackDefaults_.set(value);
  if (value != stored) center_.post(std::string(notification_names::restartOrvane));
}

}  // namespace orvane

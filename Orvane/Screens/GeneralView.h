#pragma once

#include <memory>

#include "Orvane/Engine/LaunchType.h"
#include "Orvane/Engine/UseDisplayTypes.h"
#include "Orvane/Screens/Mirror.h"
#include "Orvane/Screens/ViewModelTable.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/Notifications.h"
#include "Platform/Preferences.h"
#include "Platform/Workspace.h"

namespace orvane {

// Launch at login as the General pane switches it (the shell's login-item manager).
class LoginItemSwitch {
 public:
  virtual ~LoginItemSwitch() = default;
  virtual void setEnabled(bool enabled) = 0;
};

// The application's Dock presence and activation (the shell's application services).
class ApplicationActivation {
 public:
  virtual ~ApplicationActivation() = default;
  virtual void setActivationPolicy(platform::ActivationPolicy policy) = 0;
  virtual void activateIgnoringOtherApps() = 0;
  // Makes the first of the application's windows key and brings it to the front; nothing
  // when it has none.
  virtual void orderFrontFirstWindow() = 0;
};

// The General settings pane: launch at login, the display filter, the Dock icon, brightness
// sync, the indicator and the fallback HDR mode. Each control edits a mirror that is loaded
// from the preferences every time the pane is shown; a change of a mirror (loading included)
// writes the preference and, for some settings, acts at once: the login item, the activation
// policy, and "restartOrvane" for the display filter (every change) and the fallback mode
// (only when the stored value really changes). Main loop only.
//
// Properties: contentWidth; showDockIcon, syncBrightness, hideOrvaneIndicator,
// useWhiteFallback (Bool, writable); launchType, useDisplayTypes (the raw text, writable);
// launchTypeItems, useDisplayTypesItems (records with "text"). Actions: paneShown.
class GeneralView final : public ViewModelTable {
 public:
  static constexpr double kContentWidth = 450;

  GeneralView(platform::Preferences& standard, platform::NotificationCenter& center, platform::MainLoop& main,
              LoginItemSwitch& loginItem, ApplicationActivation& activation);
  ~GeneralView() override;

  // Loads every mirror from the preferences (a change runs its handler).
  void paneShown();

  bool showDockIcon() const { return showDockIcon_.get(); }
  bool syncBrightness() const { return syncBrightness_.get(); }
  bool hideOrvaneIndicator() const { return hideOrvaneIndicator_.get(); }
  bool useWhiteFallback() const { return useWhiteFallback_.get(); }
  LaunchType launchType() const { return launchTypeState_.get(); }
  UseDisplayTypes useDisplayType() const { return useDisplayType_.get(); }

  // What the controls do.
  void setShowDockIcon(bool value);
  void setSyncBrightness(bool value);
  void setHideOrvaneIndicator(bool value);
  void setUseWhiteFallback(bool value);
  void setLaunchType(LaunchType value);
  void setUseDisplayType(UseDisplayTypes value);

 private:
  void dockIconChanged(bool show);
  void launchTypeChanged(LaunchType value);
  void displayTypeChanged(UseDisplayTypes value);
  void fallbackChanged(bool value);
  void defineTable();

  platform::NotificationCenter& center_;
  platform::MainLoop& main_;
  LoginItemSwitch& loginItem_;
  ApplicationActivation& activation_;

  platform::PreferenceProperty<bool> showDockIconDefaults_;
  platform::PreferenceProperty<bool> syncBrightnessDefaults_;
  platform::PreferenceProperty<bool> hideOrvaneIndicatorDefaults_;
  platform::PreferenceProperty<bool> useWhiteFallbackDefaults_;
  platform::PreferenceProperty<LaunchType> launchTypeDefaults_;
  platform::PreferenceProperty<UseDisplayTypes> useDisplayTypesDefaults_;

  Mirror<bool> showDockIcon_;
  Mirror<bool> syncBrightness_;
  Mirror<bool> hideOrvaneIndicator_;
  Mirror<bool> useWhiteFallback_;
  Mirror<LaunchType> launchTypeState_;
  Mirror<UseDisplayTypes> useDisplayType_;

  // Deferred steps hold this weakly: they do nothing once the pane is gone.
  platform::Lifetime lifetime_;
};

}  // namespace orvane

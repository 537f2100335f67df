// The delegate's windows: Support, the two onboardings, the settings window; and the menu's
// update check and quit.
#include "Orvane/Shell/AppDelegate.h"

namespace orvane {

std::shared_ptr<FittedModalWindow> AppDelegate::present(const ModalWindowKind& kind) {
  // The screen learns its window once the window exists (the onboardings close it themselves).
  auto windowRef = std::make_shared<HostWindowRef>();
  ScreenViewFactory& views = seams_.screenViews != nullptr ? *seams_.screenViews : placeholderViews_;
  auto window = presenter_.presentFittedWindow(views.makeView(kind.screen, windowRef), kind);
  windowRef->set(window->window());
  return window;
}

void AppDelegate::showSupport() {
  if (windowRef_Support_) windowRef_Support_->window()->close();
  windowRef_Support_ = present(ModalWindowKind::support());
  track("show_support");
}

void AppDelegate::showOnboarding() {
  if (windowRef_Onboarding_) windowRef_Onboarding_->window()->close();
  track("show_onboarding");
  windowRef_Onboarding_ = present(ModalWindowKind::onboarding());
}

void AppDelegate::showV2Onboarding() {
  if (windowRef_V2Onboarding_) windowRef_V2Onboarding_->window()->close();
  windowRef_V2Onboarding_ = present(ModalWindowKind::whatsNew());
}

void AppDelegate::showPreferences() {
  if (!preferencesWindowController_) {
    ScreenViewFactory& views = seams_.screenViews != nullptr ? *seams_.screenViews : placeholderViews_;
    preferencesWindowController_ = std::make_unique<SettingsWindowController>(
        platform_.settingsWindows, platform_.application, views, SettingsWindowController::applicationPanes());
  }
  preferencesWindowController_->show();
}

void AppDelegate::checkForUpdates() {
  updaterController_->checkForUpdates();
}

void AppDelegate::quitOrvane() {
  platform_.application.terminate();
}

}  // namespace orvane

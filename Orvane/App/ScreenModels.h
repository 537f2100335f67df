#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "Orvane/App/ApplicationSettings.h"
#include "Orvane/Screens/GeneralView.h"
#include "Orvane/Shell/ScreenCatalogue.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "Platform/Platform.h"
#include "Platform/ViewModel.h"

namespace orvane {

class HostingWindow;
class OrvaneMain;
class OrvaneMainRequests;
class ShortcutRegistrar;
class ShellShortcutRegistry;

// The screens' view models, each made with the services it needs; the same on every platform.
class ScreenModels final : public ScreenModelMaker {
 public:
  struct Services {
    LoginItemSwitch& loginItem;
    ApplicationActivation& activation;
    // The shell's registrar, which exists once the delegate does; without it (null, or no
    // function) the Shortcuts pane has no model.
    std::function<ShortcutRegistrar*()> shortcuts;
    // A fair coin for the About pane's makers.
    std::function<bool()> coin;
    // The engine, which exists once the delegate's start-up made it; the onboarding screens ask
    // it for the first enable. Without it their requests do nothing.
    std::function<std::shared_ptr<OrvaneMain>()> engine;
  };

  ScreenModels(const platform::Platform& platform, const ApplicationSettings& settings, Services services);
  ~ScreenModels() override;
  ScreenModels(const ScreenModels&) = delete;
  ScreenModels& operator=(const ScreenModels&) = delete;

  // A new model of the screen, by its row of the catalogue; null for a screen that has none yet.
  std::shared_ptr<platform::ViewModel> make(ScreenKind kind, const std::shared_ptr<HostWindowRef>& windowRef);

  Made supportModel(const Host& windowRef) override;
  Made onboardingModel(const Host& windowRef) override;
  Made whatsNewModel(const Host& windowRef) override;
  Made generalPaneModel(const Host& windowRef) override;
  Made shortcutsPaneModel(const Host& windowRef) override;
  Made automationsPaneModel(const Host& windowRef) override;
  Made aboutPaneModel(const Host& windowRef) override;

 private:
  // Their own buttons close the window they are shown in, once it exists.
  HostingWindow hostingWindow(const Host& windowRef) const;
  std::shared_ptr<OrvaneMainRequests> engineRequests() const;

  platform::Platform platform_;
  const ApplicationSettings& settings_;
  Services services_;
  std::unique_ptr<ShellShortcutRegistry> shortcutRegistry_;
};

// How a platform shows a screen: a view bound to the screen's model.
class ScreenViewHost {
 public:
  virtual ~ScreenViewHost() = default;
  // A view of `size` showing the screen bound to `model`; a null model gets a placeholder.
  virtual platform::ViewRef hostScreen(ScreenKind kind, std::shared_ptr<platform::ViewModel> model,
                                       platform::Size size) = 0;
};

// The application's screen views: each screen's model, hosted by the platform's host, told
// each time its view is put in a window.
class ApplicationScreenViews final : public ScreenViewFactory {
 public:
  ApplicationScreenViews(ScreenModels& models, ScreenViewHost& host) : models_(models), host_(host) {}
  platform::ViewRef makeView(ScreenKind kind, std::shared_ptr<HostWindowRef> windowRef) override;

 private:
  ScreenModels& models_;
  ScreenViewHost& host_;
};

}  // namespace orvane

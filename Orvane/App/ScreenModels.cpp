/*
 * Makes each screen's view model by dispatching through the catalogue's member-function pointer,
 * giving every model only the platform services and settings it uses. ApplicationScreenViews asks
 * ScreenModels for a model and the host for a view. It then installs window and close handlers
 * that reach the model only through a weak pointer.
 */
#include "Orvane/App/ScreenModels.h"

#include "Orvane/App/ScreenServices.h"
#include "Orvane/Screens/AboutPane.h"
#include "Orvane/Screens/AutomationsPane.h"
#include "Orvane/Screens/EngineRequests.h"
#include "Orvane/Screens/HostingWindow.h"
#include "Orvane/Screens/NewVersionState.h"
#include "Orvane/Screens/OnboardingViewModel.h"
#include "Orvane/Screens/ShortcutsPane.h"
#include "Orvane/Screens/SupportScreen.h"

namespace orvane {

ScreenModels::ScreenModels(const platform::Platform& platform, const ApplicationSettings& settings,
                           Services services)
    : platform_(platform), settings_(settings), services_(std::move(services)) {}

ScreenModels::~ScreenModels() = default;

std::shared_ptr<platform::ViewModel> ScreenModels::make(ScreenKind kind,
                                                        const std::shared_ptr<HostWindowRef>& windowRef) {
  // The catalogue row holds a pointer to one of the Model members below; calling it through this
  // runs that member on this object.
  return (this->*ScreenCatalogue::of(kind).makeModel)(windowRef);
}

ScreenModels::Made ScreenModels::supportModel(const Host&) {
  return std::make_shared<SupportScreen>(platform_.main, platform_.http, platform_.workspace,
                                         settings_.support);
}

ScreenModels::Made ScreenModels::onboardingModel(const Host& windowRef) {
  // Onboarding and What's New each get fresh engine requests and a hosting window built from the
  // same window reference.
  return std::make_shared<OnboardingViewModel>(platform_, engineRequests(), hostingWindow(windowRef));
}

ScreenModels::Made ScreenModels::whatsNewModel(const Host& windowRef) {
  return std::make_shared<NewVersionState>(platform_, engineRequests(), hostingWindow(windowRef));
}

ScreenModels::Made ScreenModels::generalPaneModel(const Host&) {
  return std::make_shared<GeneralView>(platform_.preferences.standard(), platform_.center, platform_.main,
                                       services_.loginItem, services_.activation);
}

ScreenModels::Made ScreenModels::shortcutsPaneModel(const Host&) {
  // There is no model when there is no function, or when the function returns null because the
  // delegate does not exist yet. The registry is made on the first success and reused by every
  // later pane.
  ShortcutRegistrar* registrar = services_.shortcuts ? services_.shortcuts() : nullptr;
  if (registrar == nullptr) return nullptr;
  // The registry lives as long as ScreenModels, since each pane holds it by reference.
  if (!shortcutRegistry_) shortcutRegistry_ = std::make_unique<ShellShortcutRegistry>(*registrar);
  return std::make_shared<ShortcutsPane>(*shortcutRegistry_, GeneralView::kContentWidth);
}

ScreenModels::Made ScreenModels::automationsPaneModel(const Host&) {
  // Each Automations pane gets a factory that makes its own battery monitor.
  return std::make_shared<AutomationsPane>(platform_.preferences.standard(), batteryProbeFactory(platform_));
}

ScreenModels::Made ScreenModels::aboutPaneModel(const Host&) {
  return std::make_shared<AboutPane>(platform_.bundle, platform_.workspace, settings_.about, services_.coin);
}

HostingWindow ScreenModels::hostingWindow(const Host& windowRef) const {
  // The lambda copies the shared window reference, which keeps it alive, and looks the window up
  // at each call; a null reference yields a null window.
  return HostingWindow([windowRef] { return windowRef ? windowRef->window() : nullptr; });
}

std::shared_ptr<OrvaneMainRequests> ScreenModels::engineRequests() const {
  // The engine is read when the model is made; a missing function or a null engine gives requests
  // over null.
  return std::make_shared<OrvaneMainRequests>(services_.engine ? services_.engine() : nullptr);
}

platform::ViewRef ApplicationScreenViews::makeView(ScreenKind kind,
                                                   std::shared_ptr<HostWindowRef> windowRef) {
  auto model = models_.make(kind, windowRef);
  // Taken before the model is moved to the host, so the handlers below hold no ownership of it.
  std::weak_ptr<platform::ViewModel> weakModel = model;
  const ScreenEntry& screen = ScreenCatalogue::of(kind);
  auto view = host_.hostScreen(kind, std::move(model), screen.defaultSize);
  const std::string_view shown = screen.shownAction;
  const std::string_view closed = screen.closedAction;
  // Handlers are installed only when the view exists and the catalogue names an action. Entering a
  // window invokes the shown action and leaving it (a null window) the closed one; an empty action
  // is skipped.
  if (view && (!shown.empty() || !closed.empty())) {
    view->setMovedToWindowHandler([weakModel, shown, closed](platform::Window* window) {
      const std::string_view action = window != nullptr ? shown : closed;
      if (action.empty()) return;
      if (auto screenModel = weakModel.lock()) screenModel->invoke(action, {});
    });
  }
  // The close request invokes the catalogue's close-request action with no arguments, and does
  // nothing once the model has gone.
  if (const std::string_view request = screen.closeRequestAction; view && !request.empty()) {
    view->setCloseRequestHandler([weakModel, request] {
      if (auto screenModel = weakModel.lock()) screenModel->invoke(request, {});
    });
  }
  return view;
}

}  // namespace orvane

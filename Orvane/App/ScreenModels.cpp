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
  auto& standard = platform_.preferences.standard();
  switch (kind) {
    case ScreenKind::generalPane:
      return std::make_shared<GeneralView>(standard, platform_.center, platform_.main, services_.loginItem,
                                           services_.activation);
    case ScreenKind::shortcutsPane: {
      ShortcutRegistrar* registrar = services_.shortcuts ? services_.shortcuts() : nullptr;
      if (registrar == nullptr) return nullptr;
      if (!shortcutRegistry_) shortcutRegistry_ = std::make_unique<ShellShortcutRegistry>(*registrar);
      return std::make_shared<ShortcutsPane>(*shortcutRegistry_, GeneralView::kContentWidth);
    }
    case ScreenKind::automationsPane:
      return std::make_shared<AutomationsPane>(standard, batteryProbeFactory(platform_));
    case ScreenKind::aboutPane:
      return std::make_shared<AboutPane>(platform_.bundle, platform_.workspace, settings_.about,
                                         services_.coin);
    case ScreenKind::support:
      return std::make_shared<SupportScreen>(platform_.main, platform_.http, platform_.workspace,
                                             settings_.support);
    case ScreenKind::onboarding:
    case ScreenKind::whatsNew: {
      // Their own buttons close the window they are shown in, once it exists.
      HostingWindow hosting([windowRef] { return windowRef ? windowRef->window() : nullptr; });
      auto engine = std::make_shared<OrvaneMainRequests>(services_.engine ? services_.engine() : nullptr);
      if (kind == ScreenKind::onboarding) {
        return std::make_shared<OnboardingViewModel>(platform_, std::move(engine), std::move(hosting));
      }
      return std::make_shared<NewVersionState>(platform_, std::move(engine), std::move(hosting));
    }
  }
  return nullptr;
}

std::string_view ScreenModels::shownAction(ScreenKind kind) {
  switch (kind) {
    case ScreenKind::generalPane:
    case ScreenKind::shortcutsPane:
    case ScreenKind::automationsPane:
    case ScreenKind::aboutPane:
      return "paneShown";
    case ScreenKind::onboarding:
    case ScreenKind::whatsNew:
      return "windowOpened";
    case ScreenKind::support:
      break;
  }
  return {};
}

std::string_view ScreenModels::closedAction(ScreenKind kind) {
  return kind == ScreenKind::onboarding || kind == ScreenKind::whatsNew ? "windowClosed" : "";
}

std::string_view ScreenModels::closeRequestAction(ScreenKind kind) {
  return kind == ScreenKind::onboarding || kind == ScreenKind::whatsNew ? "close" : "";
}

platform::ViewRef ApplicationScreenViews::makeView(ScreenKind kind,
                                                   std::shared_ptr<HostWindowRef> windowRef) {
  auto model = models_.make(kind, windowRef);
  std::weak_ptr<platform::ViewModel> weakModel = model;
  auto view = host_.hostScreen(kind, std::move(model), PlaceholderScreenViews::defaultSize(kind));
  const std::string_view shown = ScreenModels::shownAction(kind);
  const std::string_view closed = ScreenModels::closedAction(kind);
  if (view && (!shown.empty() || !closed.empty())) {
    view->setMovedToWindowHandler([weakModel, shown, closed](platform::Window* window) {
      const std::string_view action = window != nullptr ? shown : closed;
      if (action.empty()) return;
      if (auto screenModel = weakModel.lock()) screenModel->invoke(action, {});
    });
  }
  if (const std::string_view request = ScreenModels::closeRequestAction(kind); view && !request.empty()) {
    view->setCloseRequestHandler([weakModel, request] {
      if (auto screenModel = weakModel.lock()) screenModel->invoke(request, {});
    });
  }
  return view;
}

}  // namespace orvane

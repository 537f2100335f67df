#include "Orvane/Shell/ScreenViewFactory.h"

namespace orvane {

std::string_view screenKindName(ScreenKind kind) {
  switch (kind) {
    case ScreenKind::support:
      return "SupportScreen";
    case ScreenKind::onboarding:
      return "OnboardingScreen";
    case ScreenKind::whatsNew:
      return "OnboardingV2Screen";
    case ScreenKind::generalPane:
      return "GeneralView";
    case ScreenKind::shortcutsPane:
      return "ShortcutsPane";
    case ScreenKind::automationsPane:
      return "AutomationsPane";
    case ScreenKind::aboutPane:
      return "AboutPane";
  }
  return "";
}

platform::Size PlaceholderScreenViews::defaultSize(ScreenKind kind) {
  switch (kind) {
    case ScreenKind::support:
      return {900, 600};
    case ScreenKind::onboarding:
    case ScreenKind::whatsNew:
      return {800, 600};
    case ScreenKind::generalPane:
    case ScreenKind::shortcutsPane:
    case ScreenKind::automationsPane:
    case ScreenKind::aboutPane:
      break;
  }
  // Every pane is 450 points wide.
  return {450, 300};
}

platform::ViewRef PlaceholderScreenViews::makeView(ScreenKind kind, std::shared_ptr<HostWindowRef> windowRef) {
  (void)windowRef;
  const platform::Size size = defaultSize(kind);
  return windows_.makeView({0, 0, size.width, size.height});
}

}  // namespace orvane

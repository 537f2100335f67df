/*
 * Holds the fixed table of screens, one row per ScreenKind, each giving its view name, default
 * content size, the names of its shown, closed and close-request actions, and the ScreenModelMaker
 * member that builds its model. all() hands out the whole table; of() finds a kind's row by a
 * linear search.
 */
#include "Orvane/Shell/ScreenCatalogue.h"

#include <algorithm>

namespace orvane {

namespace {

// Every pane is 450 points wide.
constexpr platform::Size kPaneSize{450, 300};
constexpr platform::Size kOnboardingSize{800, 600};

// Rows list kind, view name, default size, shown, closed and close-request actions, then the model
// maker. Both onboarding screens share their size and actions, and only the shortcuts pane has a
// hidden action.
constexpr ScreenEntry kScreens[] = {
    {ScreenKind::support, "SupportScreen", {900, 600}, {}, {}, {}, &ScreenModelMaker::supportModel},
    {ScreenKind::onboarding, "OnboardingScreen", kOnboardingSize, "windowOpened", "windowClosed", "close",
     &ScreenModelMaker::onboardingModel},
    {ScreenKind::whatsNew, "OnboardingV2Screen", kOnboardingSize, "windowOpened", "windowClosed", "close",
     &ScreenModelMaker::whatsNewModel},
    {ScreenKind::generalPane,
     "GeneralView",
     kPaneSize,
     "paneShown",
     {},
     {},
     &ScreenModelMaker::generalPaneModel},
    {ScreenKind::shortcutsPane,
     "ShortcutsPane",
     kPaneSize,
     "paneShown",
     "paneHidden",
     {},
     &ScreenModelMaker::shortcutsPaneModel},
    {ScreenKind::automationsPane,
     "AutomationsPane",
     kPaneSize,
     "paneShown",
     {},
     {},
     &ScreenModelMaker::automationsPaneModel},
    {ScreenKind::aboutPane, "AboutPane", kPaneSize, "paneShown", {}, {}, &ScreenModelMaker::aboutPaneModel},
};

}  // namespace

std::span<const ScreenEntry> ScreenCatalogue::all() {
  return kScreens;
}

const ScreenEntry& ScreenCatalogue::of(ScreenKind kind) {
  // Every kind has its row (a test keeps it so).
  return *std::find_if(std::begin(kScreens), std::end(kScreens),
                       [kind](const ScreenEntry& entry) { return entry.kind == kind; });
}

}  // namespace orvane

#pragma once

#include "Orvane/App/ScreenModels.h"
#include "Platform/Desktop/Ui/QmlScreenHost.h"

namespace orvane::platform::desktop {
class DesktopWindows;
}  // namespace orvane::platform::desktop

namespace orvane {

// The screens on the desktop: each screen's QML item ("<screen name>.qml" in the QML folder)
// bound to its model. A screen without a model or a view of its own yet shows
// "Placeholder.qml" with the screen's name, and a plain view of its size when even that fails.
class DesktopScreenViews final : public ScreenViewHost {
 public:
  DesktopScreenViews(platform::desktop::DesktopWindows& windows, platform::desktop::QmlScreenHost& host);
  platform::ViewRef hostScreen(ScreenKind kind, std::shared_ptr<platform::ViewModel> model,
                               platform::Size size) override;

  platform::desktop::QmlScreenHost& host() { return host_; }

 private:
  platform::desktop::DesktopWindows& windows_;
  platform::desktop::QmlScreenHost& host_;
};

}  // namespace orvane

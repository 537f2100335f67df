#pragma once

#include <memory>
#include <string_view>

#include "Platform/Geometry.h"
#include "Platform/Windows.h"

namespace orvane {

// The screens the shell shows in its windows.
enum class ScreenKind { support, onboarding, whatsNew, generalPane, shortcutsPane, automationsPane, aboutPane };

// The window a screen is shown in, known once the window exists. Screens that close their own
// window (the onboardings, with their buttons) keep this; it holds the window weakly.
class HostWindowRef {
 public:
  platform::WindowRef window() const { return window_.lock(); }
  void set(const platform::WindowRef& window) { window_ = window; }
  // Closes the window, if it still exists.
  void close() const {
    if (auto window = window_.lock()) window->close();
  }

 private:
  std::weak_ptr<platform::Window> window_;
};

// Makes the view that hosts a screen. The composition root supplies the real one (each
// screen's view-model bound to its declarative view); the shell asks by kind only. A new view
// (and a new screen) at every call.
class ScreenViewFactory {
 public:
  virtual ~ScreenViewFactory() = default;
  // windowRef: the window the view will be shown in (filled in once that window exists).
  virtual platform::ViewRef makeView(ScreenKind kind, std::shared_ptr<HostWindowRef> windowRef) = 0;
};

// Until a screen is built, a plain view of the screen's default size stands in for it.
class PlaceholderScreenViews final : public ScreenViewFactory {
 public:
  explicit PlaceholderScreenViews(platform::WindowSystem& windows) : windows_(windows) {}
  platform::ViewRef makeView(ScreenKind kind, std::shared_ptr<HostWindowRef> windowRef) override;

 private:
  platform::WindowSystem& windows_;
};

}  // namespace orvane

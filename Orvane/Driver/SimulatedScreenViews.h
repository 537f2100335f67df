#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Orvane/Shell/ScreenViewFactory.h"
#include "Platform/ViewModel.h"
#include "Platform/Windows.h"

namespace orvane::driver {

// The screens on the simulated Mac: a plain view of the screen's size in the shell's window,
// with the screen's view model behind it. A model is told when its view is put in a window
// ("windowOpened") and is kept until its window has closed and a later screen is made (its own
// buttons close the window from inside its actions). Screens without a model are placeholders.
// The watcher hears of every change of a model, and of its view going into a window.
class SimulatedScreenViews final : public ScreenViewFactory {
 public:
  // A new model of the screen; null for a screen that has none.
  using MakeModel =
      std::function<std::shared_ptr<platform::ViewModel>(ScreenKind, const std::shared_ptr<HostWindowRef>&)>;
  // Runs after every change of a screen's model.
  using Changed = std::function<void(ScreenKind, const std::shared_ptr<platform::ViewModel>&)>;

  SimulatedScreenViews(platform::WindowSystem& windows, MakeModel makeModel, Changed changed);
  ~SimulatedScreenViews() override;

  platform::ViewRef makeView(ScreenKind kind, std::shared_ptr<HostWindowRef> windowRef) override;

  // The newest screen of the kind whose window is open; null when there is none.
  platform::ViewModel* openScreen(ScreenKind kind) const;

 private:
  struct Screen {
    ScreenKind kind;
    std::shared_ptr<HostWindowRef> windowRef;
    std::shared_ptr<platform::ViewModel> model;
    platform::Observation changes;
  };

  platform::WindowSystem& windows_;
  PlaceholderScreenViews placeholders_;
  MakeModel makeModel_;
  Changed changed_;
  std::vector<std::unique_ptr<Screen>> screens_;
};

}  // namespace orvane::driver

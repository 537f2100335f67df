#pragma once

#include "Orvane/App/ScreenModels.h"

namespace orvane::sim {
class SimWindows;
}  // namespace orvane::sim

namespace orvane {

// The screens on the simulated Mac: a view holding the screen's model (nothing is drawn), with
// the screen's size as its content's size for fitting.
class SimScreenViews final : public ScreenViewHost {
 public:
  explicit SimScreenViews(sim::SimWindows& windows) : windows_(windows) {}
  platform::ViewRef hostScreen(ScreenKind kind, std::shared_ptr<platform::ViewModel> model,
                               platform::Size size) override;

 private:
  sim::SimWindows& windows_;
};

}  // namespace orvane

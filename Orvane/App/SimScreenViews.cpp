/*
 * Builds one view per hosted screen, with the screen's fixed size as both content sizes, carrying
 * the screen's model or, when there is none, a placeholder named after the screen.
 */
#include "Orvane/App/SimScreenViews.h"

#include <string>

#include "Orvane/Shell/ScreenCatalogue.h"
#include "Platform/Sim/SimWindows.h"

namespace orvane {

platform::ViewRef SimScreenViews::hostScreen(ScreenKind kind, std::shared_ptr<platform::ViewModel> model,
                                             platform::Size size) {
  auto view = std::dynamic_pointer_cast<sim::SimView>(windows_.makeView({0, 0, size.width, size.height}));
  view->setContentSizes(size, size);
  const std::string name(ScreenCatalogue::of(kind).qmlName);
  if (model) {
    view->setHostedScreen(name, std::move(model));
  } else {
    view->setPlaceholderText(name);
  }
  return view;
}

}  // namespace orvane

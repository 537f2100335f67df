/*
 * Hosts the driver's screens on the simulated window system. A screen whose model the factory
 * makes gets a bare view, and the others get placeholders. Each hosted entry reports model changes
 * and its window opening through the changed callback. openScreen finds the newest entry still in
 * an open window.
 */
#include "Orvane/Driver/SimulatedScreenViews.h"

#include <algorithm>
#include <utility>

namespace orvane::driver {

namespace {

bool windowOpen(const HostWindowRef& ref) {
  const auto window = ref.window();
  return window && !window->isClosed();
}

}  // namespace

SimulatedScreenViews::SimulatedScreenViews(platform::WindowSystem& windows, MakeModel makeModel,
                                           Changed changed)
    : windows_(windows),
      placeholders_(windows),
      makeModel_(std::move(makeModel)),
      changed_(std::move(changed)) {}

SimulatedScreenViews::~SimulatedScreenViews() = default;

platform::ViewRef SimulatedScreenViews::makeView(ScreenKind kind, std::shared_ptr<HostWindowRef> windowRef) {
  // Screens whose window has closed go now, outside their own actions.
  std::erase_if(screens_, [](const auto& screen) {
    // An entry whose window is not known yet (null) is kept. Only one whose window exists and has
    // closed is dropped.
    return screen->windowRef->window() != nullptr && !windowOpen(*screen->windowRef);
  });
  auto model = makeModel_ ? makeModel_(kind, windowRef) : nullptr;
  if (!model) return placeholders_.makeView(kind, std::move(windowRef));

  const platform::Size size = PlaceholderScreenViews::defaultSize(kind);
  auto view = windows_.makeView({0, 0, size.width, size.height});
  auto screen = std::make_unique<Screen>(Screen{kind, std::move(windowRef), model, {}});
  // Handlers capture the model weakly, so a view or subscription that outlives the entry does
  // nothing.
  std::weak_ptr<platform::ViewModel> weak = model;
  screen->changes = model->observeChanged([this, kind, weak] {
    if (auto changed = weak.lock(); changed && changed_) changed_(kind, changed);
  });
  view->setMovedToWindowHandler([this, kind, weak](platform::Window* window) {
    auto shown = weak.lock();
    if (!shown || window == nullptr) return;
    // Each move into a window tells the model through windowOpened, then reports it as changed. A
    // move out, with a null window, does neither.
    shown->invoke("windowOpened", {});
    if (changed_) changed_(kind, shown);
  });
  screens_.push_back(std::move(screen));
  return view;
}

platform::ViewModel* SimulatedScreenViews::openScreen(ScreenKind kind) const {
  // Searches from the newest entry, so of two open screens of one kind the later one wins.
  for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) {
    if ((*it)->kind == kind && windowOpen(*(*it)->windowRef)) return (*it)->model.get();
  }
  return nullptr;
}

}  // namespace orvane::driver

/*
 * Turns the ring-light preferences into a status-menu submenu and a set of click-through overlay
 * windows, one per screen. The menu's actions call toggleRingLight and the two slider handlers;
 * each writes its preference first, then shows, hides or redraws the windows. Each window hosts a
 * RingLightLayerView, and its RingLightNSView is also tracked weakly in ringLightViews_ so that
 * hide and update can find it again inside the window's content tree. ringLightWindows_ holds a
 * value only between showRingLight and hideRingLight, and the destructor hides, so no window
 * outlives the object.
 */
#include "Orvane/Shell/RingLight.h"

#include <functional>

#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Shell/RingLightNSView.h"

namespace orvane {

using platform::MenuItem;

namespace {

constexpr std::int64_t kRingLightWindowLevel = 1000;

// continuous is set, so onChange runs at each step of a drag, not only on release.
platform::SliderView slider(double minValue, double maxValue, double value, std::function<void(double)> onChange) {
  return platform::SliderView{.minValue = minValue, .maxValue = maxValue, .value = value, .continuous = true,
                              .onChange = std::move(onChange)};
}

}  // namespace

RingLight::RingLight(const platform::Platform& platform, OrvaneMetalView* metalView,
                     std::function<void()> rebuildStatusMenu)
    : platform_(platform),
      rebuildStatusMenu_(std::move(rebuildStatusMenu)),
      orvaneModifier_(platform.windows, metalView) {}

RingLight::~RingLight() {
  hideRingLight();
}

void RingLight::addRingLightMenu(std::vector<MenuItem>& items) {
  platform::Preferences& defaults = standardDefaults();
  const bool enabled = defaults.boolValue(preference_keys::ringLightEnabled.name);
  // The closures capture a raw this; each checks this token first and acts only while it still
  // holds.
  const auto alive = lifetime_.token();
  auto submenu = std::make_shared<platform::Menu>("Ring Light");
  // The title comes from the preference as it is now; toggleRingLight calls rebuildStatusMenu_ so
  // the title can switch between Enable and Disable.
  submenu->setItems({
      MenuItem{.title = enabled ? "Disable Ring Light" : "Enable Ring Light",
               .action =
                   [this, alive] {
                     if (alive) toggleRingLight();
                   }},
      MenuItem::makeSeparator(),
      MenuItem{.title = "Size"},
      MenuItem{.title = "Thickness",
               .view = slider(20, 150, RingLightView::thicknessInUse(defaults),
                              [this, alive](double value) {
                                if (alive) ringLightThicknessChanged(value);
                              })},
      MenuItem::makeSeparator(),
      MenuItem{.title = "Tone"},
      MenuItem{.title = "Tone",
               .view = slider(0, 1, RingLightView::toneInUse(defaults),
                              [this, alive](double value) {
                                if (alive) ringLightToneChanged(value);
                              })},
  });
  items.push_back(MenuItem::makeSeparator());
  items.push_back(MenuItem{.title = "Ring Light", .submenu = std::move(submenu)});
}

void RingLight::toggleRingLight() {
  auto enabled = preference_keys::ringLightEnabled.in(standardDefaults());
  // The old value is read before its negation is written, so the show or hide below follows the
  // new state.
  const bool wasEnabled = standardDefaults().boolValue(enabled.key());
  enabled.set(!wasEnabled);
  if (wasEnabled) {
    hideRingLight();
  } else {
    showRingLight();
  }
  if (rebuildStatusMenu_) rebuildStatusMenu_();
}

void RingLight::ringLightThicknessChanged(double value) {
  // updateRingLight does nothing while the light is off, but the stored value is what the next
  // showRingLight reads.
  preference_keys::ringLightThickness.in(standardDefaults()).set(value);
  updateRingLight();
}

void RingLight::ringLightToneChanged(double value) {
  preference_keys::ringLightTone.in(standardDefaults()).set(value);
  updateRingLight();
}

void RingLight::showRingLight() {
  // Read once, so every screen's window starts with the same values.
  const RingLightView values{RingLightView::thicknessInUse(standardDefaults()),
                             RingLightView::toneInUse(standardDefaults())};
  // Only the screens present now get a window; a screen attached later gets none until the light
  // is hidden and shown again.
  for (const auto& screen : platform_.screens.screens()) {
    const platform::Size size = screen->frame().size();
    auto window = platform_.windows.createWindow(platform::WindowInit{
        .contentRect = {0, 0, size.width, size.height},
        .styleMask = platform::kStyleMaskBorderless,
        .deferred = false,
        .screen = screen,
    });
    platform::WindowProps props = window->props();
    props.backgroundColor = platform::Rgba::clear();
    props.hasShadow = false;
    props.opaque = false;
    props.alphaValue = 1.0;
    // Clicks pass through, so the full-screen overlay never blocks what lies under it.
    props.ignoresMouseEvents = true;
    props.level = kRingLightWindowLevel;
    // Shown on every Space, left in place when Spaces switch, and allowed beside full-screen
    // windows.
    props.collectionBehavior = platform::kCollectionCanJoinAllSpaces | platform::kCollectionStationary |
                               platform::kCollectionFullScreenAuxiliary;
    window->setProps(props);

    // The hosting view of the ring's view: the ring, with the "Orvane" look over it.
    auto hosting = platform_.windows.makeView({0, 0, size.width, size.height});
    auto layerView = std::make_shared<RingLightLayerView>(platform_, values);
    // Only a weak reference: the strong one lives in the window entry through layerView.
    ringLightViews_.push_back(layerView->nsView());
    hosting->addSubview(orvaneModifier_.apply(layerView->nsView()->view()));
    window->setContentView(hosting);

    window->makeKeyAndOrderFront();
    // The first window creates the list, which is what marks the light as on.
    if (!ringLightWindows_) ringLightWindows_.emplace();
    ringLightWindows_->push_back(RingLightWindow{window, hosting, values, std::move(layerView)});
  }
}

void RingLight::hideRingLight() {
  if (!ringLightWindows_) return;
  // The list is moved out and reset before any window is closed, so the light already reads as off
  // and updateRingLight finds nothing to walk.
  std::vector<RingLightWindow> windows = std::move(*ringLightWindows_);
  ringLightWindows_.reset();
  for (auto& entry : windows) {
    if (auto content = entry.window->contentView()) {
      // Stops that view's pointer timer and takes its ring layer away before the content view is
      // dropped.
      if (auto view = findRingLightView(*content)) view->cleanup();
      removeMetalLayers(*content);
    }
    entry.window->setContentView(nullptr);
    // Ordered out and released with the list: nothing shows it again.
    entry.window->close();
  }
  // Prunes weak entries whose views have already been destroyed.
  std::erase_if(ringLightViews_, [](const auto& weak) { return weak.expired(); });
}

void RingLight::updateRingLight() {
  if (!ringLightWindows_) return;
  const RingLightView values{RingLightView::thicknessInUse(standardDefaults()),
                             RingLightView::toneInUse(standardDefaults())};
  for (auto& entry : *ringLightWindows_) {
    const auto content = entry.window->contentView();
    // Only when the window still hosts the view it was built with are the entry's recorded values
    // and its layer view brought up to date.
    if (content && content == entry.hostingView) {
      entry.rootView = values;
      entry.layerView->update(values);
    }
    if (!content) continue;
    // The same values reach the found view again; after the pass above its width and tone already
    // match, so the gates make this a no-op for that view.
    if (auto view = findRingLightView(*content)) view->applyGated(values);
  }
}

std::shared_ptr<RingLightNSView> RingLight::findRingLightView(platform::View& view) const {
  // The node itself is checked against the tracked views first, then the subviews in order,
  // depth-first.
  for (const auto& weak : ringLightViews_) {
    auto candidate = weak.lock();
    if (candidate && candidate->view().get() == &view) return candidate;
  }
  for (const auto& subview : view.subviews()) {
    if (auto found = findRingLightView(*subview)) return found;
  }
  return nullptr;
}

void RingLight::removeMetalLayers(platform::View& view) {
  for (const auto& subview : view.subviews()) {
    if (orvaneModifier_.isExtendedRangeLayer(*subview)) subview->removeFromSuperview();
  }
  // This loop reads subviews again, so it descends only into the ones the first loop left in
  // place.
  for (const auto& subview : view.subviews()) removeMetalLayers(*subview);
}

}  // namespace orvane

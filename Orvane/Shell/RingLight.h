#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Orvane/Screens/OrvaneModifier.h"
#include "Orvane/Shell/RingLightView.h"
#include "Platform/Lifetime.h"
#include "Platform/Menu.h"
#include "Platform/Platform.h"

namespace orvane {

class OrvaneMetalView;
class RingLightLayerView;
class RingLightNSView;

// The ring light: a bright frame around every screen, its submenu in the status menu, its windows
// (one per screen, shown while "ringLightEnabled" is on) and its two settings. Main loop only.
class RingLight {
 public:
  // One ring-light window: its content view (hosting the ring's view, with the "Orvane" look)
  // and the values it shows.
  struct RingLightWindow {
    platform::WindowRef window;
    platform::ViewRef hostingView;
    RingLightView rootView;
    std::shared_ptr<RingLightLayerView> layerView;
  };

  // `metalView`: the "Orvane" look's extended-range view maker (null: the look passes through).
  // `rebuildStatusMenu` rebuilds the open status menu, whose item's title a toggle changes.
  RingLight(const platform::Platform& platform, OrvaneMetalView* metalView, std::function<void()> rebuildStatusMenu);
  // The windows go with it.
  ~RingLight();
  RingLight(const RingLight&) = delete;
  RingLight& operator=(const RingLight&) = delete;

  // Appends a separator and the "Ring Light" item with its submenu.
  void addRingLightMenu(std::vector<platform::MenuItem>& items);
  void toggleRingLight();
  void ringLightThicknessChanged(double value);
  void ringLightToneChanged(double value);
  // One overlay window per screen present now.
  void showRingLight();
  void hideRingLight();
  void updateRingLight();
  // The first ring-light view in the view's tree, depth-first; null when there is none.
  std::shared_ptr<RingLightNSView> findRingLightView(platform::View& view) const;
  // Takes every extended-range layer out of the view's tree.
  void removeMetalLayers(platform::View& view);
  // Absent while the ring light is off.
  const std::optional<std::vector<RingLightWindow>>& ringLightWindows() const { return ringLightWindows_; }

 private:
  platform::Preferences& standardDefaults() const { return platform_.preferences.standard(); }

  platform::Platform platform_;
  std::function<void()> rebuildStatusMenu_;
  OrvaneModifier orvaneModifier_;
  std::optional<std::vector<RingLightWindow>> ringLightWindows_;
  std::vector<std::weak_ptr<RingLightNSView>> ringLightViews_;
  platform::Lifetime lifetime_;
};

}  // namespace orvane

#pragma once

#include <vector>

#include "Orvane/Engine/OrvaneState.h"
#include "Platform/Platform.h"

namespace orvane {

// Eclipse darkens every screen with a black window at 25 % opacity above everything, on every
// Space, without catching the mouse. It and the boost exclude each other: turning Eclipse on
// stops the boost, and every enable of the boost turns Eclipse off. Main loop only.
//
// Eclipse is on exactly while it has overlay windows; "eclipseEnabled" mirrors that for the menu.
class EclipseManager {
 public:
  // What Eclipse needs of the engine: stopping the boost, and setting the engine's state
  // without announcing it (Eclipse posts no "orvaneStatusUpdated").
  class Engine {
   public:
    virtual void stopBoost() = 0;
    virtual void setStateQuietly(OrvaneState state) = 0;

   protected:
    ~Engine() = default;
  };

  // Stores "eclipseEnabled" = false: no overlay survives a relaunch.
  EclipseManager(const platform::Platform& platform, Engine& engine);
  ~EclipseManager();
  EclipseManager(const EclipseManager&) = delete;
  EclipseManager& operator=(const EclipseManager&) = delete;

  void toggleEclipseMode();
  // Opens one overlay per current screen; the engine's state becomes `eclipseMode` (nothing posted).
  void enableEclipseMode();
  // Closes the overlays; the engine's state becomes `off` (nothing posted).
  void disableEclipseMode();
  // Closes the overlays and opens them anew for the current screens, Eclipse staying on.
  void rebuild();

  bool eclipseEnabled() const;
  void setEclipseEnabled(bool enabled);
  const std::vector<platform::WindowRef>& eclipseWindows() const { return eclipseWindows_; }

 private:
  platform::WindowRef makeOverlay(const platform::ScreenRef& screen);

  platform::Platform platform_;
  Engine& engine_;
  std::vector<platform::WindowRef> eclipseWindows_;
};

}  // namespace orvane

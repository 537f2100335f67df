#pragma once

#include <memory>

#include "Platform/Platform.h"

namespace orvane {

// The content of a trigger window: a GPU layer that asks for extended range and is cleared to a
// colour brighter than white every 0.2 s, which keeps the display's EDR headroom open. Made only
// in code. The render timer runs while the view sits in a window: it stops when the view leaves
// its window (a closed window detaches its content) and when the view goes away.
class OrvaneEDRTriggerView : public std::enable_shared_from_this<OrvaneEDRTriggerView> {
 public:
  static constexpr platform::Ticks kRenderInterval = std::chrono::milliseconds(200);
  static constexpr platform::Rgba kClearColor{1.6, 1.6, 1.6, 1.0};

  static std::shared_ptr<OrvaneEDRTriggerView> make(const platform::Platform& platform,
                                                    const platform::Rect& frame);
  ~OrvaneEDRTriggerView();
  OrvaneEDRTriggerView(const OrvaneEDRTriggerView&) = delete;
  OrvaneEDRTriggerView& operator=(const OrvaneEDRTriggerView&) = delete;

  // The platform view that hosts the layer (what goes into the window).
  const std::shared_ptr<platform::GpuLayerView>& view() const { return metalLayer_; }

  // Renders a first frame and starts the render timer; does nothing while the timer runs.
  void startRendering();
  // One frame; false at the first missing piece (queue, buffer, drawable, encoder).
  bool renderFrame();
  // Drawable = bounds x backing scale (the window's, else the main screen's, else 1), at least 1 x 1.
  void updateDrawableSize();

  bool isRendering() const { return renderTimer_ != nullptr; }
  bool didLogFirstFrame() const { return didLogFirstFrame_; }

 private:
  OrvaneEDRTriggerView(const platform::Platform& platform, std::shared_ptr<platform::GpuLayerView> view);
  void layout();
  void movedToWindow(platform::Window* window);
  void stopRendering();
  // The display id of the window's screen; 0 without a window, screen or id.
  platform::DisplayId windowDisplayId() const;

  platform::MainLoop& main_;
  platform::Screens& screens_;
  std::shared_ptr<platform::GpuLayerView> metalLayer_;
  std::shared_ptr<platform::Timer> renderTimer_;
  bool didLogFirstFrame_ = false;
};

}  // namespace orvane

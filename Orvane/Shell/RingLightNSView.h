#pragma once

#include <memory>

#include "Orvane/Shell/RingLightView.h"
#include "Platform/Platform.h"

namespace orvane {

// The view that draws the ring light on one screen: a layer-backed view the size of its screen
// with a container layer holding the ring, and a 0.1 s pointer check that fades the whole ring
// while the pointer is near its screen's top or bottom edge. Main loop only.
class RingLightNSView : public std::enable_shared_from_this<RingLightNSView> {
 public:
  static std::shared_ptr<RingLightNSView> make(const platform::Platform& platform, const platform::Rect& frame,
                                               double borderWidth = RingLightView::kDefaultBorderWidth,
                                               double tone = RingLightView::kDefaultTone);
  ~RingLightNSView();
  RingLightNSView(const RingLightNSView&) = delete;
  RingLightNSView& operator=(const RingLightNSView&) = delete;

  const platform::ViewRef& view() const { return view_; }

  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width; }
  double tone() const { return tone_; }
  void setTone(double tone) { tone_ = tone; }
  double cornerRadius() const { return cornerRadius_; }
  double currentOpacity() const { return currentOpacity_; }
  const platform::ShapeLayerRef& ringLightLayer() const { return ringLightLayer_; }
  const std::shared_ptr<platform::Timer>& mouseTrackingTimer() const { return mouseTrackingTimer_; }

  // Stops the pointer check and takes the ring's layers off the view.
  void cleanup();
  void setupLayers();
  // The view takes its screen's size (the window's screen, else the main screen) and redraws.
  void updateFrame();
  // Redraws the ring from the current width, tone and bounds.
  void updateRingPath();
  // Takes a new width and tone, each only when it moved past its gate (0.1 and 0.01), redrawing
  // after each one taken.
  void applyGated(const RingLightView& values);
  void startMouseTracking();
  void checkMousePosition();

 private:
  RingLightNSView(const platform::Platform& platform, const platform::Rect& frame, double borderWidth, double tone);
  platform::ScreenRef currentScreen() const;
  // Sets the frame to the screen's size; false without a screen.
  bool applyScreenFrame();

  platform::Platform platform_;
  platform::ViewRef view_;
  platform::ShapeLayerRef ringLightLayer_;
  double borderWidth_;
  double tone_;
  double cornerRadius_ = RingLightView::kCornerRadius;
  std::shared_ptr<platform::Timer> mouseTrackingTimer_;
  double currentOpacity_ = 1.0;
  bool settingFrame_ = false;
};

// The declarative wrapper that makes one RingLightNSView and passes later values on to it, each
// only when it moved past its gate (width 0.1, tone 0.01).
class RingLightLayerView {
 public:
  RingLightLayerView(const platform::Platform& platform, const RingLightView& values);

  const std::shared_ptr<RingLightNSView>& nsView() const { return nsView_; }
  void update(const RingLightView& values);

 private:
  std::shared_ptr<RingLightNSView> nsView_;
};

}  // namespace orvane

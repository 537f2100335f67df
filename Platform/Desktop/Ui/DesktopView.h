#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Desktop/Ui/FadeAnimation.h"
#include "Platform/GpuLayers.h"
#include "Platform/Windows.h"

class QPainter;
class QRectF;

namespace orvane::platform::desktop {

class DesktopShapeLayer;
class DesktopWindow;
class NativeContent;
struct DesktopWindowsHub;

// Every view of the desktop window system (plain, image, GPU layer): a node of the tree a
// window paints with QPainter. Frames are in the superview's coordinates, y up. A GPU layer
// view shows the last colour it presented (clamped to what the screen can show), blended as
// its layer asks.
class DesktopView final : public GpuLayerView, public std::enable_shared_from_this<DesktopView> {
 public:
  enum class Kind { Plain, Image, GpuLayer };

  DesktopView(std::shared_ptr<DesktopWindowsHub> hub, Kind kind, Rect frame, ImageRef image = nullptr);
  ~DesktopView() override;

  // View
  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override;
  Rect bounds() const override { return {0, 0, frame_.width, frame_.height}; }
  void setWantsLayer(bool wants) override { wantsLayer_ = wants; }
  bool wantsLayer() const override { return wantsLayer_; }
  bool hasLayer() const override { return wantsLayer_ || kind_ == Kind::GpuLayer; }
  const LayerStyle& layerStyle() const override { return layerStyle_; }
  void setLayerStyle(const LayerStyle& style) override;
  void setMaskView(ViewRef mask) override;
  ViewRef maskView() const override { return mask_; }
  double alpha() const override { return alpha_.target(); }
  void setAlpha(double alpha) override;
  void animateAlpha(double target, Ticks duration) override;
  void addSubview(ViewRef view) override;
  void removeFromSuperview() override;
  View* superview() const override { return superview_; }
  std::vector<ViewRef> subviews() const override;
  Window* window() const override;
  void setLayoutHandler(std::function<void()> handler) override { layoutHandler_ = std::move(handler); }
  void setMovedToWindowHandler(std::function<void(Window*)> handler) override {
    movedHandler_ = std::move(handler);
  }
  void setCloseRequestHandler(std::function<void()> handler) override { closeRequestHandler_ = std::move(handler); }
  // A view with native content sizes itself from it.
  void layoutSubtreeIfNeeded() override;
  Size fittingSize() const override;
  Size intrinsicContentSize() const override;
  void setContentSizeRequestHandler(std::function<void(Size)> handler) override;

  // GpuLayerView
  bool hasCommandQueue() const override { return kind_ == Kind::GpuLayer; }
  const LayerConfig& layerConfig() const override { return layerConfig_; }
  void configureLayer(const LayerConfig& config) override;
  Rect layerFrame() const override { return layerFrame_; }
  void setLayerFrame(const Rect& frame) override { layerFrame_ = frame; }
  Size drawableSize() const override { return drawableSize_; }
  void setDrawableSize(const Size& size) override { drawableSize_ = size; }
  bool presentClear(const Rgba& clear, std::string_view commandBufferLabel = {}) override;

  // Paints the view and its subviews; `superHeight` is the height of what the frame is in.
  // Native content draws itself on screen; a picture of the window (`withNative`) draws it too.
  void paint(QPainter& painter, double superHeight, bool withNative = false) const;
  // Content shown in a window of its own over this view (a declarative screen); null: none.
  void setNativeContent(std::shared_ptr<NativeContent> content);
  NativeContent* nativeContent() const { return native_.get(); }
  // Places the native content of this view and those below it over their views in the
  // window's X11 window, or hides it while there is none.
  void placeNativeContent();
  // Presented a clear above 1.0 on a layer that wants extended range (here or below).
  bool requestsExtendedRange() const;
  double shownAlpha() const { return alpha_.shown(); }
  // Container layers on this view's layer, painted above its content and subviews.
  void addShapeLayer(std::shared_ptr<DesktopShapeLayer> layer);
  void repaintLayers() const { repaint(); }
  std::size_t presentedFrames() const { return presentedFrames_; }

 private:
  friend class DesktopWindow;
  void setWindow(DesktopWindow* window);
  void forgetWindow();
  // The user asked the window to close while this view is its content.
  void closeRequested() const;
  void repaint() const;
  void edrMayHaveChanged() const;
  // The view's rectangle in its window (y down).
  QRectF rectInWindow() const;
  // Paints the view's own content, subviews and layers in its bounds (the painter at its origin).
  void paintContent(QPainter& painter, bool withNative) const;
  // Paints the view through its mask: flattened into a picture, weighted by the mask's drawing,
  // then laid over what lies below as its layers ask (their blend mode).
  void paintMasked(QPainter& painter, bool withNative) const;
  // The blend mode of the first GPU layer at or below this view that has one; empty: none.
  std::string compositingFilter() const;
  // This view no longer draws through a mask: the shared pictures go with the last such view.
  void forgetMask();

  std::shared_ptr<DesktopWindowsHub> hub_;
  Kind kind_;
  Rect frame_;
  ImageRef image_;
  bool wantsLayer_ = false;
  LayerStyle layerStyle_;
  std::shared_ptr<DesktopView> mask_;
  FadeAnimation alpha_;
  DesktopView* superview_ = nullptr;
  std::vector<std::shared_ptr<DesktopView>> subviews_;
  DesktopWindow* window_ = nullptr;
  std::function<void()> layoutHandler_;
  std::function<void(Window*)> movedHandler_;
  std::function<void()> closeRequestHandler_;

  LayerConfig layerConfig_;
  Rect layerFrame_;
  Size drawableSize_{1, 1};
  std::optional<Rgba> presented_;
  bool presentedExtended_ = false;
  std::size_t presentedFrames_ = 0;
  std::vector<std::shared_ptr<DesktopShapeLayer>> shapeLayers_;
  std::shared_ptr<NativeContent> native_;
  std::function<void(Size)> sizeRequestHandler_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/GpuLayers.h"
#include "Platform/Media.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"
#include "Platform/ViewModel.h"
#include "Platform/Windows.h"

namespace orvane::sim {

using platform::Rgba;

class SimWindows;
class SimWindow;

// Views, windows and the window system share this: it lets them reach their window system
// while it lives and do nothing once it is gone.
struct SimWindowsHub {
  SimWindows* owner = nullptr;
};

struct PresentedFrame {
  Rgba clear{};
  std::string commandBufferLabel{};
  Size drawableSize{};
  Ticks at{0};
};

struct AlphaAnimation {
  double from = 1;
  double target = 0;
  Ticks duration{0};
  Ticks startedAt{0};
};

struct AttachedPlayer {
  platform::VideoPlayerRef player{};
  Rect frame{};
};

// Every simulated view: a plain view, an image view or a GPU layer view (one class; a plain
// view simply never presents). Records what the application did to it.
class SimView final : public platform::GpuLayerView, public std::enable_shared_from_this<SimView> {
 public:
  enum class Kind { Plain, Image, GpuLayer };

  SimView(std::shared_ptr<SimWindowsHub> hub, Kind kind, Rect frame);
  ~SimView() override;

  // platform::View
  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override;
  Rect bounds() const override { return {0, 0, frame_.width, frame_.height}; }
  void setWantsLayer(bool wants) override { wantsLayer_ = wants; }
  bool wantsLayer() const override { return wantsLayer_; }
  bool hasLayer() const override { return (wantsLayer_ || kind_ == Kind::GpuLayer) && !layerFails_; }
  const platform::LayerStyle& layerStyle() const override { return layerStyle_; }
  void setLayerStyle(const platform::LayerStyle& style) override { layerStyle_ = style; }
  void setMaskView(platform::ViewRef mask) override { mask_ = std::move(mask); }
  platform::ViewRef maskView() const override { return mask_; }
  double alpha() const override { return alpha_; }
  void setAlpha(double alpha) override { alpha_ = alpha; }
  void animateAlpha(double target, Ticks duration) override;
  void addSubview(platform::ViewRef view) override;
  void removeFromSuperview() override;
  platform::View* superview() const override { return superview_; }
  std::vector<platform::ViewRef> subviews() const override;
  platform::Window* window() const override;
  void setLayoutHandler(std::function<void()> handler) override { layoutHandler_ = std::move(handler); }
  void setMovedToWindowHandler(std::function<void(platform::Window*)> handler) override {
    movedHandler_ = std::move(handler);
  }
  void setCloseRequestHandler(std::function<void()> handler) override { closeRequestHandler_ = std::move(handler); }
  void layoutSubtreeIfNeeded() override;
  Size fittingSize() const override { return fittingSize_; }
  Size intrinsicContentSize() const override { return intrinsicSize_; }
  void setContentSizeRequestHandler(std::function<void(Size)> handler) override {
    sizeRequestHandler_ = std::move(handler);
  }

  // platform::GpuLayerView
  bool hasCommandQueue() const override { return hasCommandQueue_; }
  const platform::LayerConfig& layerConfig() const override { return layerConfig_; }
  void configureLayer(const platform::LayerConfig& config) override;
  Rect layerFrame() const override { return layerFrame_; }
  void setLayerFrame(const Rect& frame) override { layerFrame_ = frame; }
  Size drawableSize() const override { return drawableSize_; }
  void setDrawableSize(const Size& size) override { drawableSize_ = size; }
  bool presentClear(const Rgba& clear, std::string_view commandBufferLabel = {}) override;

  // For tests
  // What the view reports as its content's sizes (a plain view: (0, 0) and none). Sizes queued
  // with sizesAfterLayout take over one by one at each later layout, as content that reaches its
  // final size only after a layout pass does.
  void setContentSizes(Size fitting, Size intrinsic) {
    fittingSize_ = fitting;
    intrinsicSize_ = intrinsic;
  }
  void sizesAfterLayout(std::vector<std::pair<Size, Size>> fittingAndIntrinsic);
  int layoutCount() const { return layoutCount_; }
  // The content's own size changed: its window is asked for a content area of that size.
  void contentSizeChanged(Size size);
  // The screen this view hosts: its name and its view model (the simulated Mac draws nothing;
  // tests and the driver reach the model through the view).
  void setHostedScreen(std::string name, std::shared_ptr<platform::ViewModel> model) {
    hostedScreenName_ = std::move(name);
    hostedModel_ = std::move(model);
  }
  const std::string& hostedScreenName() const { return hostedScreenName_; }
  const std::shared_ptr<platform::ViewModel>& hostedModel() const { return hostedModel_; }
  // A placeholder's text, for views that stand in for a screen.
  const std::string& placeholderText() const { return placeholderText_; }
  void setPlaceholderText(std::string text) { placeholderText_ = std::move(text); }

  Kind kind() const { return kind_; }
  SimWindow* simWindow() const { return window_; }
  // How many frames were presented, and the last few of them (oldest first): a trigger view
  // presents five frames a second for as long as the boost runs.
  static constexpr std::size_t kRecentFrames = 16;
  std::uint64_t presentedFrameCount() const { return presentedCount_; }
  const std::deque<PresentedFrame>& recentFrames() const { return recent_; }
  int failedFrames() const { return failedFrames_; }
  void failNextFrames(int n) { failNext_ = n; }
  // Layer-backed views of this window system get no layer (as when layer creation fails).
  void setLayerCreationFails(bool fails) { layerFails_ = fails; }
  const std::optional<AlphaAnimation>& lastAnimation() const { return lastAnimation_; }
  // Whether an animation runs now (it ends `duration` after it started).
  bool isAnimating() const;
  const platform::ImageRef& image() const { return image_; }
  void setImage(platform::ImageRef image) { image_ = std::move(image); }
  const std::vector<AttachedPlayer>& players() const { return players_; }
  // True when this view or one below it asks for extended range.
  bool requestsEdr(bool videoNeedsReadyStatus) const;
  // Presented a clear above 1.0 on a layer that wants extended range.
  bool presentsExtendedRange() const;

 private:
  friend class SimWindow;
  friend class SimMedia;
  void setWindow(SimWindow* window);
  void forgetWindow();
  void changed() const;

  std::shared_ptr<SimWindowsHub> hub_;
  Kind kind_;
  Rect frame_;
  bool wantsLayer_ = false;
  bool layerFails_ = false;
  platform::LayerStyle layerStyle_;
  platform::ViewRef mask_;
  double alpha_ = 1.0;
  std::optional<AlphaAnimation> lastAnimation_;
  SimView* superview_ = nullptr;
  std::vector<std::shared_ptr<SimView>> subviews_;
  SimWindow* window_ = nullptr;
  std::function<void()> layoutHandler_;
  std::function<void(platform::Window*)> movedHandler_;
  std::function<void()> closeRequestHandler_;
  std::function<void(Size)> sizeRequestHandler_;
  Size fittingSize_{0, 0};
  std::string hostedScreenName_;
  std::shared_ptr<platform::ViewModel> hostedModel_;
  Size intrinsicSize_{-1, -1};
  std::deque<std::pair<Size, Size>> sizesAfterLayout_;
  int layoutCount_ = 0;
  std::string placeholderText_;

  bool hasCommandQueue_ = true;
  platform::LayerConfig layerConfig_;
  Rect layerFrame_;
  Size drawableSize_{1, 1};
  std::uint64_t presentedCount_ = 0;
  std::deque<PresentedFrame> recent_;
  bool presentedAboveOne_ = false;
  int failNext_ = 0;
  int failedFrames_ = 0;

  platform::ImageRef image_;
  std::vector<AttachedPlayer> players_;
};

class SimWindow final : public platform::Window {
 public:
  SimWindow(std::shared_ptr<SimWindowsHub> hub, int serial, const platform::WindowInit& init, Rect frame);
  ~SimWindow() override;

  // platform::Window
  platform::WindowKind kind() const override { return init_.kind; }
  const platform::WindowProps& props() const override { return props_; }
  void setProps(const platform::WindowProps& props) override { props_ = props; }
  const std::string& identifier() const override { return identifier_; }
  void setIdentifier(std::string identifier) override;
  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame, bool display) override;
  Rect contentRectForFrameRect(const Rect& frame) const override;
  void setContentSize(const Size& size) override;
  void makeKeyAndOrderFront() override;
  void orderFrontRegardless() override;
  void displayIfNeeded() override { ++displayCount_; }
  void close() override;
  void performClose() override;
  bool isVisible() const override { return visible_ && !closed_; }
  bool isClosed() const override { return closed_; }
  platform::ScreenRef screen() const override;
  double backingScaleFactor() const override;
  std::string savedFrameString() const override;
  platform::ViewRef contentView() const override { return content_; }
  void setContentView(platform::ViewRef view) override;

  // For tests
  int serial() const { return serial_; }
  // The identifier, or "#<serial>" without one.
  std::string label() const;
  const platform::WindowInit& init() const { return init_; }
  std::shared_ptr<SimView> simContentView() const { return content_; }
  // "key" (makeKeyAndOrderFront) or "regardless" (orderFrontRegardless), in call order.
  const std::vector<std::string>& orderFrontCalls() const { return orders_; }
  int displayCount() const { return displayCount_; }
  // Hides the window without closing it (minimised, another Space).
  void orderOut();
  // The height of its title bar: the system's for a titled window, else 0.
  double titleBarHeight() const;

 private:
  void changed() const;
  void reopen();

  std::shared_ptr<SimWindowsHub> hub_;
  int serial_;
  platform::WindowInit init_;
  platform::WindowProps props_;
  std::string identifier_;
  Rect frame_;
  bool visible_ = false;
  bool closed_ = false;
  std::shared_ptr<SimView> content_;
  std::vector<std::string> orders_;
  int displayCount_ = 0;
  double titleBarHeight_ = 0;
};

using SimWindowRef = std::shared_ptr<SimWindow>;

class SimImage final : public platform::Image {
 public:
  SimImage(std::string name, Size size) : name_(std::move(name)), size_(size) {}
  std::string name() const override { return name_; }
  Size size() const override { return size_; }

 private:
  std::string name_;
  Size size_;
};

// The simulated window system and GPU. Keeps every window it made (closed ones too) so that
// tests can inspect them.
class SimWindows final : public platform::WindowSystem, public platform::Gpu {
 public:
  SimWindows(SimMainLoop& loop, SimDisplays& displays, SimTrace& trace);
  ~SimWindows() override;
  SimWindows(const SimWindows&) = delete;
  SimWindows& operator=(const SimWindows&) = delete;

  // platform::WindowSystem
  platform::WindowRef createWindow(const platform::WindowInit& init) override;
  platform::ViewRef makeView(const Rect& frame) override;
  platform::ViewRef makeImageView(const Rect& frame, platform::ImageRef image) override;
  platform::ImageRef imageNamed(std::string_view name) override;
  platform::ImageRef bundleImage(std::string_view name) override;

  // platform::Gpu
  std::shared_ptr<platform::GpuLayerView> makeLayerView(const Rect& frame) override;

  // Queries
  const std::vector<SimWindowRef>& allWindows() const { return windows_; }
  std::vector<SimWindowRef> liveWindows() const;  // not closed
  // Live windows whose screen has this display id.
  std::vector<SimWindowRef> windowsOn(DisplayId id) const;
  // The newest live window with this identifier, else the newest closed one; null if none.
  SimWindowRef windowByIdentifier(std::string_view identifier) const;
  // The screen with the largest overlap of the rectangle (the first on a tie); null if none.
  platform::ScreenRef screenFor(const Rect& frame) const;

  // Settings
  // Images by name in the asset catalogue and among the bundle's resources (nullopt: missing).
  // By default "orvane-icon-colored" is in the catalogue.
  void setNamedImage(std::string name, std::optional<Size> size);
  void setBundleImage(std::string name, std::optional<Size> size);
  int imageLookups() const { return imageLookups_; }
  // Without a GPU device, new layer views have no command queue.
  void setGpuAvailable(bool available) { gpuAvailable_ = available; }
  // The next n frames presented by any layer view fail.
  void failNextFrames(int n) { failNextFrames_ = n; }
  // Layer-backed views made from now on get no layer.
  void setLayerCreationFails(bool fails) { layerCreationFails_ = fails; }
  // The title bar of titled windows made from now on (28 points unless changed).
  void setTitleBarHeight(double height) { titleBarHeight_ = height; }

  SimDisplays& displays() { return displays_; }
  SimMainLoop& loop() { return loop_; }
  SimTrace& trace() { return trace_; }

 private:
  friend class SimView;
  friend class SimWindow;
  bool takeFrameFailure();
  bool hasRequester(const SimScreen& screen) const;

  SimMainLoop& loop_;
  SimDisplays& displays_;
  SimTrace& trace_;
  std::shared_ptr<SimWindowsHub> hub_;
  std::vector<SimWindowRef> windows_;
  std::map<std::string, Size, std::less<>> namedImages_;
  std::map<std::string, Size, std::less<>> bundleImages_;
  int imageLookups_ = 0;
  bool gpuAvailable_ = true;
  int failNextFrames_ = 0;
  bool layerCreationFails_ = false;
  double titleBarHeight_ = 28;
};

}  // namespace orvane::sim

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Displays.h"
#include "Platform/Geometry.h"
#include "Platform/Time.h"

namespace orvane::platform {

class Window;
class View;
using ViewRef = std::shared_ptr<View>;
using WindowRef = std::shared_ptr<Window>;

// Style mask bits.
inline constexpr std::uint32_t kStyleMaskBorderless = 0;
inline constexpr std::uint32_t kStyleMaskTitled = 1u << 0;
inline constexpr std::uint32_t kStyleMaskClosable = 1u << 1;
inline constexpr std::uint32_t kStyleMaskMiniaturizable = 1u << 2;
inline constexpr std::uint32_t kStyleMaskResizable = 1u << 3;
inline constexpr std::uint32_t kStyleMaskFullSizeContentView = 1u << 15;  // 32768

// Window levels by name.
inline constexpr std::int64_t kWindowLevelNormal = 0;
inline constexpr std::int64_t kWindowLevelFloating = 3;
inline constexpr std::int64_t kWindowLevelModalPanel = 8;

// Collection behaviour bits: 273 = all Spaces | stationary | full-screen auxiliary;
// 337 adds "ignored by window cycling".
inline constexpr std::uint32_t kCollectionCanJoinAllSpaces = 1u << 0;
inline constexpr std::uint32_t kCollectionStationary = 1u << 4;
inline constexpr std::uint32_t kCollectionIgnoresCycle = 1u << 6;
inline constexpr std::uint32_t kCollectionFullScreenAuxiliary = 1u << 8;

// Floater: the frame-constraint step returns the proposed frame unchanged, so the window may
// stand in the very corner of a screen, over the menu bar.
enum class WindowKind { Standard, Floater };

struct WindowInit {
  // Relative to the screen's origin when `screen` is given; global otherwise.
  Rect contentRect{};
  std::uint32_t styleMask = kStyleMaskBorderless;
  bool deferred = false;
  ScreenRef screen = nullptr;
  WindowKind kind = WindowKind::Standard;
};

// The properties a window is given after creation. Read them, change what you need, write
// them back with Window::setProps.
struct WindowProps {
  std::string title{};
  Rgba backgroundColor = Rgba::white();
  bool opaque = true;
  bool hasShadow = true;
  double alphaValue = 1.0;
  bool ignoresMouseEvents = false;
  std::int64_t level = 0;
  std::uint32_t collectionBehavior = 0;
  bool titleVisible = true;
  bool titlebarAppearsTransparent = false;
  std::uint32_t styleMask = kStyleMaskBorderless;  // starts as the creation mask
  bool movableByWindowBackground = false;
  bool canHide = true;
  bool hidesOnDeactivate = false;
  bool releasedWhenClosed = true;
  friend bool operator==(const WindowProps&, const WindowProps&) = default;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual WindowKind kind() const = 0;
  virtual const WindowProps& props() const = 0;
  virtual void setProps(const WindowProps& props) = 0;

  virtual const std::string& identifier() const = 0;
  virtual void setIdentifier(std::string identifier) = 0;

  // Global coordinates. `display`: draw at once.
  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame, bool display) = 0;
  // The content area of a frame of this window: the frame less its title bar, if it has one.
  virtual Rect contentRectForFrameRect(const Rect& frame) const = 0;
  // Resizes the window so that its content area has this size; the frame's origin stays.
  virtual void setContentSize(const Size& size) = 0;

  // Shows the window (a borderless window becomes visible but not key).
  virtual void makeKeyAndOrderFront() = 0;
  // Shows the window whatever the application's activation.
  virtual void orderFrontRegardless() = 0;
  virtual void displayIfNeeded() = 0;
  // Hides the window and detaches its content view (the view moves to no window). Closing
  // twice is harmless; a closed window stays readable. A window released when closed is gone
  // for good; one that is not may be shown again (it then needs a content view again).
  virtual void close() = 0;
  // The user closes the window (its title bar's close button, the window manager's close key):
  // the content view's close request handler runs first and may close the window itself, as the
  // screen's own close button would; the window is closed in any case, through close().
  virtual void performClose() = 0;
  virtual bool isVisible() const = 0;
  virtual bool isClosed() const = 0;

  // The screen with the largest overlap of the frame; null when it overlaps none.
  virtual ScreenRef screen() const = 0;
  virtual double backingScaleFactor() const = 0;
  // The platform's saved-frame text of the window.
  virtual std::string savedFrameString() const = 0;

  // A new window has a default content view the size of its content rectangle. Setting a
  // view makes it fill the content area; null removes it. May be null.
  virtual ViewRef contentView() const = 0;
  virtual void setContentView(ViewRef view) = 0;
};

// What a view's layer looks like, for layer-backed views.
struct LayerStyle {
  std::optional<Rgba> backgroundColor{};  // nullopt: none (clear)
  double cornerRadius = 0;
  bool opaque = false;
  friend bool operator==(const LayerStyle&, const LayerStyle&) = default;
};

class View {
 public:
  virtual ~View() = default;

  virtual Rect frame() const = 0;  // in the superview's (or window's) coordinates
  virtual void setFrame(const Rect& frame) = 0;
  virtual Rect bounds() const = 0;  // (0, 0, frame width, frame height)

  virtual void setWantsLayer(bool wants) = 0;
  virtual bool wantsLayer() const = 0;
  // Whether the view has a layer now (a layer-backed view can still end up without one).
  virtual bool hasLayer() const = 0;
  virtual const LayerStyle& layerStyle() const = 0;
  virtual void setLayerStyle(const LayerStyle& style) = 0;

  // Masks the view by another view's drawing: it shows only where the mask draws, weighted by
  // the mask's opacity there. The mask is laid out in this view's coordinates and is drawn for
  // nothing else by this (it may be shown elsewhere too). Null: no mask.
  virtual void setMaskView(ViewRef mask) = 0;
  virtual ViewRef maskView() const = 0;

  virtual double alpha() const = 0;
  virtual void setAlpha(double alpha) = 0;
  // Animated change: alpha() reads the target at once; the animation ends after `duration`.
  virtual void animateAlpha(double target, Ticks duration) = 0;

  virtual void addSubview(ViewRef view) = 0;
  virtual void removeFromSuperview() = 0;
  virtual View* superview() const = 0;
  virtual std::vector<ViewRef> subviews() const = 0;
  virtual Window* window() const = 0;

  // Overrides a view subclass would make. Handlers must not own the view (capture it weakly).
  // Layout runs after the view was given a window or a new frame.
  virtual void setLayoutHandler(std::function<void()> handler) = 0;
  // Runs after the view moved to another window; nullptr when it left its window.
  virtual void setMovedToWindowHandler(std::function<void(Window* newWindow)> handler) = 0;
  // Runs when the user closes the window this view is the content view of (performClose),
  // before the window closes.
  virtual void setCloseRequestHandler(std::function<void()> handler) = 0;

  // Sizing from content, as a view hosting a declarative screen reports it. A plain view has no
  // content of its own: nothing to lay out, a fitting size of (0, 0) and no intrinsic size.
  // Lays the view's subtree out now.
  virtual void layoutSubtreeIfNeeded() {}
  // The smallest size that holds the content after layout.
  virtual Size fittingSize() const { return {0, 0}; }
  // The content's own size; a negative dimension means none.
  virtual Size intrinsicContentSize() const { return {-1, -1}; }
  // A view that follows its content's size calls this when that size changes, asking its
  // window for a content area of the new size.
  virtual void setContentSizeRequestHandler(std::function<void(Size)> handler) { (void)handler; }
};

class Image {
 public:
  virtual ~Image() = default;
  virtual std::string name() const = 0;
  virtual Size size() const = 0;
};
using ImageRef = std::shared_ptr<Image>;

// Windows, plain views, image views and images.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual WindowRef createWindow(const WindowInit& init) = 0;
  virtual ViewRef makeView(const Rect& frame) = 0;
  virtual ViewRef makeImageView(const Rect& frame, ImageRef image) = 0;
  // An image by name from the asset catalogue; null when there is none.
  virtual ImageRef imageNamed(std::string_view name) = 0;
  // An image from the bundle's resources; null when there is none.
  virtual ImageRef bundleImage(std::string_view name) = 0;
};

}  // namespace orvane::platform

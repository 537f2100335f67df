#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Orvane/Shell/FittedModalWindow.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "Platform/MainLoop.h"
#include "Platform/Windows.h"

namespace orvane {

// How a window kind is presented.
struct ModalWindowKind {
  ScreenKind screen;
  std::string title;
  std::uint32_t styleMask;
  platform::Size defaultContentSize;
  std::int64_t level;
  bool clearBackground;

  static ModalWindowKind support();
  static ModalWindowKind onboarding();
  static ModalWindowKind whatsNew();
};

// Builds the shell's windows around screens: a FittedModalWindow on the screen under the
// pointer, sized to its content within that screen's visible area and centred in it; a second
// fitting at the next turn of the main loop catches content that reaches its size only after its
// first layout. Main loop only.
class ModalWindowPresenter {
 public:
  // mouseLocation: the pointer in global coordinates.
  ModalWindowPresenter(platform::WindowSystem& windows, platform::Screens& screens, platform::MainLoop& main,
                       std::function<platform::Point()> mouseLocation);

  // A new window of the kind hosting `content`, shown and made key.
  std::shared_ptr<FittedModalWindow> presentFittedWindow(platform::ViewRef content, const ModalWindowKind& kind);

  // The first screen whose frame holds the pointer, else the main screen, else the first one.
  platform::ScreenRef screenUnderMouse() const;

  // The content's fitting size, else its intrinsic size, when both dimensions lie strictly
  // between 2 and 20000 points.
  static std::optional<platform::Size> idealContentSize(platform::View& view);
  // Sizes the window to its content's ideal size (else the default), never beyond the visible
  // frame (less the title bar) nor below 200 x 120 for the caps, then centres it in the visible
  // frame unless it was left unchanged, lies inside and no centring is forced. Without a screen,
  // the default size stands.
  static void fitWindow(FittedModalWindow& window, const platform::ScreenRef& screen, platform::Size defaultSize,
                        bool forceCentre);

 private:
  platform::WindowSystem& windows_;
  platform::Screens& screens_;
  platform::MainLoop& main_;
  std::function<platform::Point()> mouseLocation_;
};

}  // namespace orvane

#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Orvane/Screens/EngineRequests.h"
#include "Orvane/Screens/HostingWindow.h"
#include "Orvane/Screens/ScreenLife.h"
#include "Orvane/Screens/ViewModelTable.h"
#include "Platform/Platform.h"

namespace orvane {

// The what's-new window (the second onboarding): one page over the blue gradient with a title,
// a subtitle, four feature lines and "Continue", under the same top row as the first onboarding
// window. Main loop only; once its window is closed nothing it scheduled runs.
//
// Properties: live (false once the window's work has ended), showFirstPage (the page, and the
// small title's absence), title, subtitle, features (records "text"). Actions: windowOpened,
// finish ("Continue"), close (the close button), windowClosed.
class NewVersionState final : public ViewModelTable {
 public:
  static constexpr double kWidth = 800;
  static constexpr double kHeight = 600;
  static constexpr platform::Ticks kPageShowDelay = std::chrono::milliseconds(500);

  // The presenter passes true for `showFirstPage`.
  NewVersionState(const platform::Platform& platform, std::shared_ptr<EngineRequests> engine,
                  HostingWindow window, bool showFirstPage = true);

  static std::string title();
  // "Clarity Mode update", upper-cased.
  static std::string subtitle();
  static std::vector<std::string> features();

  // The window was shown (once per view model).
  void windowOpened();
  // "Continue": both "seen" flags and the window; unlike the close button it does not register
  // the engine's observers.
  void finish();
  // The close button of the top row.
  void close();
  // The window went away without one of the buttons.
  void windowClosed();

  bool showFirstPage() const { return showFirstPage_; }
  bool isLive() { return life_.alive(); }

 private:
  platform::Platform platform_;
  std::shared_ptr<EngineRequests> engine_;
  HostingWindow window_;
  bool showFirstPage_;
  bool opened_ = false;
  bool ended_ = false;
  ScreenLife life_;
};

}  // namespace orvane

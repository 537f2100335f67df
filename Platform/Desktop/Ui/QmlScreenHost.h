#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Platform/Geometry.h"
#include "Platform/ViewModel.h"
#include "Platform/Windows.h"

namespace orvane::platform::desktop {

class DesktopView;
class DesktopWindows;
class QmlScreenContent;
class QuickScreens;

// Makes the screens' views: each screen is a QML file of the screens' folder whose root is an
// Item, shown by a platform view of the desktop's windows and bound to its view model as the
// context property "model". The Qt Quick side (the QML engine and what it draws) is loaded with
// the first screen, not at start, so a session that never opens one never pays for it; once
// loaded it stays, while its engine lives only as long as some screen is in a window. When the
// engine goes, what the screens used is handed back to the system: the heap malloc keeps free
// and the pages of the Qt Quick side's code (ProcessMemory::giveBack).
class QmlScreenHost {
 public:
  // Loads the Qt Quick side; null when it cannot, with the reason in `error`.
  using QuickLoader = std::function<std::shared_ptr<QuickScreens>(std::string& error)>;

  QmlScreenHost(DesktopWindows& windows, std::filesystem::path qmlFolder, QuickLoader quick);
  ~QmlScreenHost();
  QmlScreenHost(const QmlScreenHost&) = delete;
  QmlScreenHost& operator=(const QmlScreenHost&) = delete;

  // A view of `size` showing "<name>.qml" bound to the model (which the view keeps); null when
  // the file is missing or the Qt Quick side cannot be loaded (the system log says why). The
  // screen is made when the view first needs it; one whose QML does not load shows nothing (the
  // system log says why).
  std::shared_ptr<DesktopView> makeView(std::string_view name, std::shared_ptr<ViewModel> model, Size size);
  // Whether the Qt Quick side was loaded.
  bool hasQuick() const { return quick_ != nullptr; }
  // Whether a QML engine lives now.
  bool hasEngine() const;
  // How many times the screens' memory was handed back (the engine went).
  int givenBack() const { return givenBack_; }
  // The Theme's animation switch, for every screen (off for pictures taken in a settled state).
  void setAnimationsEnabled(bool enabled);
  const std::filesystem::path& folder() const { return folder_; }

  // The screen a view shows; null for any other view.
  static QmlScreenContent* screenOf(const ViewRef& view);

  // The Qt Quick side from the Qt plugin at `file`, loaded once and never unloaded; refused
  // unless host::TrustedFiles accepts the file and the folders on the way to it.
  static QuickLoader plugin(std::filesystem::path file);
  // The plugin installed with the program, found from the program's own place only:
  // <program's folder>/../lib/orvane (<build>/Orvane/orvane and <build>/lib/orvane in the build
  // tree; <prefix>/bin and <prefix>/lib/orvane installed). Empty when the program's place is
  // unknown: no plugin, no screens.
  static std::filesystem::path defaultPlugin();

 private:
  // The Qt Quick side, loaded now if it is not yet; null when it cannot be.
  QuickScreens* quick();

  DesktopWindows& windows_;
  std::filesystem::path folder_;
  QuickLoader loader_;
  std::shared_ptr<QuickScreens> quick_;
  // The shared objects that were there before the Qt Quick side came.
  std::set<std::string> before_;
  int givenBack_ = 0;
  // Reaches this host from the Qt Quick side, which may outlive it.
  std::shared_ptr<QmlScreenHost*> self_ = std::make_shared<QmlScreenHost*>(this);
  bool animationsEnabled_ = true;
};

}  // namespace orvane::platform::desktop

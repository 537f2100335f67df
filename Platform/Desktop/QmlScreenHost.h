#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "Platform/Geometry.h"
#include "Platform/ViewModel.h"
#include "Platform/Windows.h"

class QQmlEngine;

namespace orvane::platform::desktop {

class DesktopView;
class DesktopWindows;
class QmlScreenView;

// Makes the screens' views: each screen is a QML file of the screens' folder whose root is an
// Item, shown by a platform view of the desktop's windows and bound to its view model as the
// context property "model". The QML engine is made with the first screen, not at start, so a
// session that never opens one never pays for it; the screens keep it alive.
class QmlScreenHost {
 public:
  QmlScreenHost(DesktopWindows& windows, std::filesystem::path qmlFolder);
  ~QmlScreenHost();
  QmlScreenHost(const QmlScreenHost&) = delete;
  QmlScreenHost& operator=(const QmlScreenHost&) = delete;

  // A view of `size` showing "<name>.qml" bound to the model (which the view keeps); null when
  // the file is missing or does not load (the errors go to the system log).
  std::shared_ptr<DesktopView> makeView(std::string_view name, std::shared_ptr<ViewModel> model, Size size);
  bool hasEngine() const { return engine_ != nullptr; }
  // The Theme's animation switch, for every screen (off for pictures taken in a settled state).
  void setAnimationsEnabled(bool enabled);
  const std::filesystem::path& folder() const { return folder_; }

  // The screen a view shows; null for any other view.
  static QmlScreenView* screenOf(const ViewRef& view);

 private:
  DesktopWindows& windows_;
  std::filesystem::path folder_;
  void applyTheme();

  std::shared_ptr<QQmlEngine> engine_;
  bool animationsEnabled_ = true;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "Orvane/Shell/ScreenViewFactory.h"
#include "Platform/Geometry.h"
#include "Platform/ViewModel.h"

namespace orvane {

// Makes each screen's model with the services it needs: the composition root's ScreenModels.
// A new model at every call; null for a screen that cannot have one now.
class ScreenModelMaker {
 public:
  using Made = std::shared_ptr<platform::ViewModel>;
  // The window the screen will be shown in, filled in once that window exists.
  using Host = std::shared_ptr<HostWindowRef>;
  virtual ~ScreenModelMaker() = default;

  virtual Made supportModel(const Host& windowRef) = 0;
  virtual Made onboardingModel(const Host& windowRef) = 0;
  virtual Made whatsNewModel(const Host& windowRef) = 0;
  virtual Made generalPaneModel(const Host& windowRef) = 0;
  virtual Made shortcutsPaneModel(const Host& windowRef) = 0;
  virtual Made automationsPaneModel(const Host& windowRef) = 0;
  virtual Made aboutPaneModel(const Host& windowRef) = 0;
};

// What the application knows of each screen, one row per kind; a new screen is a new row.
struct ScreenEntry {
  ScreenKind kind;
  // Its declarative view, <qmlName>.qml; also the name a placeholder shows.
  std::string_view qmlName;
  // Its content size until the screen says otherwise.
  platform::Size defaultSize;
  // The action its model runs each time its view is put in a window (a pane shown, a window
  // opened); empty when it has none.
  std::string_view shownAction;
  // The action that tells its model its view left the window (the window closed, another pane
  // shown): it ends its work at once. Empty when it has none.
  std::string_view closedAction;
  // The action its model runs when the user closes the window by the window's own means (the
  // title bar, the window manager's close key), before the window closes; empty: none. The
  // onboarding windows have only their close button as a way out, so such a close is that
  // button's action: both "seen" flags and the engine's observers, then the window.
  std::string_view closeRequestAction;
  ScreenModelMaker::Made (ScreenModelMaker::*makeModel)(const ScreenModelMaker::Host& windowRef);
};

class ScreenCatalogue {
 public:
  static std::span<const ScreenEntry> all();
  static const ScreenEntry& of(ScreenKind kind);
};

}  // namespace orvane

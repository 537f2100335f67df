/*
 * Hosts each desktop screen by trying three views in turn. First comes the screen's own QML file,
 * when a model exists and the file is in the host's folder. Next comes the shared Placeholder
 * view, fed by a small model of the screen's name and size. Last comes a bare view from the
 * windows.
 */
#include "Orvane/App/DesktopScreenViews.h"

#include <filesystem>
#include <string>

#include "Orvane/Screens/ViewModelTable.h"
#include "Orvane/Shell/ScreenCatalogue.h"
#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"

namespace orvane {

namespace {

// What a placeholder shows: the screen's name and size.
class PlaceholderModel final : public ViewModelTable {
 public:
  // Each property's lambda holds its own copy of the value, so the model keeps nothing of the
  // caller's.
  PlaceholderModel(std::string name, platform::Size size) {
    defineProperty("screenName", [name] { return name; });
    defineProperty("contentWidth", [size] { return size.width; });
    defineProperty("contentHeight", [size] { return size.height; });
  }
};

}  // namespace

DesktopScreenViews::DesktopScreenViews(platform::desktop::DesktopWindows& windows,
                                       platform::desktop::QmlScreenHost& host)
    : windows_(windows), host_(host) {}

platform::ViewRef DesktopScreenViews::hostScreen(ScreenKind kind, std::shared_ptr<platform::ViewModel> model,
                                                 platform::Size size) {
  const std::string name(ScreenCatalogue::of(kind).qmlName);
  // Checking the file first sends a screen with no QML of its own to the placeholder. A null
  // model, or a makeView that returns nothing, also falls through to it.
  if (model && std::filesystem::exists(host_.folder() / (name + ".qml"))) {
    if (auto view = host_.makeView(name, std::move(model), size)) return view;
  }
  if (auto view = host_.makeView("Placeholder", std::make_shared<PlaceholderModel>(name, size), size))
    return view;
  // The last resort is an empty view at the origin, of the asked size, e.g. a 400×300 size gives
  // {0, 0, 400, 300}.
  return windows_.makeView({0, 0, size.width, size.height});
}

}  // namespace orvane

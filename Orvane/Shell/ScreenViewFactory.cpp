#include "Orvane/Shell/ScreenViewFactory.h"

#include "Orvane/Shell/ScreenCatalogue.h"

namespace orvane {

platform::ViewRef PlaceholderScreenViews::makeView(ScreenKind kind, std::shared_ptr<HostWindowRef> windowRef) {
  (void)windowRef;
  const platform::Size size = ScreenCatalogue::of(kind).defaultSize;
  return windows_.makeView({0, 0, size.width, size.height});
}

}  // namespace orvane

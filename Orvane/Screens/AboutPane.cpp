/*
 * Builds the About pane's view-model table: a version line fixed from the bundle at construction,
 * a makers list whose order a coin decides, and actions that open profile links. The coin is
 * tossed at construction and again in paneShown, which then calls changed(). Both openMaker and
 * openProductProfile end in open, which drops any address that isWebLink rejects.
 */
#include "Orvane/Screens/AboutPane.h"

#include <utility>

#include "Orvane/Screens/BundleVersion.h"
#include "Orvane/Screens/StyledText.h"

namespace orvane {

AboutPane::AboutPane(const platform::Bundle& bundle, platform::Workspace& workspace, AboutSettings settings,
                     Coin coin)
    : workspace_(workspace),
      settings_(std::move(settings)),
      coin_(std::move(coin)),
      versionLine_("Version: " + shortVersion(bundle) + " (Build " + buildNumber(bundle) + ")") {
  // Without a coin, the makers keep their settings order.
  makersSwapped_ = coin_ && coin_();
  defineProperty("contentWidth", [] { return kContentWidth; });
  defineProperty("versionLine", [this] { return versionLine_; });
  defineProperty("makers", [this] {
    ViewRecords makers;
    for (std::size_t k = 0; k < 2; ++k) {
      // k is the display position: when swapped, position 0 shows maker 1 and position 1 shows
      // maker 0.
      const std::size_t index = makersSwapped_ ? 1 - k : k;
      // A maker without a name in the settings is not shown (no empty button, no lone "&").
      if (settings_.makers[index].name.empty()) continue;
      // The record keeps the settings index rather than the display position, so openMaker opens
      // the right profile in either order.
      makers.push_back({{"name", settings_.makers[index].name}, {"index", static_cast<std::int64_t>(index)}});
    }
    return makers;
  });
  defineAction("paneShown", [this](const std::vector<ViewScalar>&) { paneShown(); });
  defineAction("openMaker", [this](const std::vector<ViewScalar>& arguments) {
    if (arguments.empty()) return;
    const std::int64_t index = scalarInteger(arguments.front(), -1);
    if (index == 0 || index == 1) openMaker(static_cast<std::size_t>(index));
  });
  defineAction("openProductProfile", [this](const std::vector<ViewScalar>&) { openProductProfile(); });
}

void AboutPane::paneShown() {
  makersSwapped_ = coin_ && coin_();
  changed();
}

void AboutPane::openMaker(std::size_t index) {
  if (index < settings_.makers.size()) open(settings_.makers[index].profileUrl);
}

void AboutPane::openProductProfile() {
  open(settings_.productProfileUrl);
}

void AboutPane::open(const std::string& url) {
  // Profiles are web pages; anything else (empty, relative, another scheme) is not opened.
  if (!isWebLink(url)) return;
  workspace_.openUrl(url);
}

}  // namespace orvane

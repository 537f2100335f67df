#pragma once

#include <array>
#include <functional>
#include <string>

#include "Orvane/Screens/ViewModelTable.h"
#include "Platform/SystemInfo.h"
#include "Platform/Workspace.h"

namespace orvane {

// The About pane's settings (the user's settings file; empty until set): the product's
// social-media profile and the two makers' display names and profiles.
struct AboutSettings {
  struct Maker {
    std::string name;
    std::string profileUrl;
  };
  std::string productProfileUrl;
  std::array<Maker, 2> makers;
};

// The About settings pane: the version line from the bundle, the two makers in an order drawn
// at random each time the row is built (at creation and every time the pane is shown), and
// buttons that open the makers' and the product's profiles. An address that is not an
// absolute http or https address is not opened. Main loop only.
//
// Properties: contentWidth; versionLine; makers (records "name" and "index", in display
// order; only the makers the settings name, so none until they are set). Actions: paneShown, openMaker(index), openProductProfile.
class AboutPane final : public ViewModelTable {
 public:
  static constexpr double kContentWidth = 450;
  // A fair coin: true puts the second maker first.
  using Coin = std::function<bool()>;

  AboutPane(const platform::Bundle& bundle, platform::Workspace& workspace, AboutSettings settings,
            Coin coin);

  void paneShown();

  // "Version: 2.0 (Build 42)".
  const std::string& versionLine() const { return versionLine_; }
  bool makersSwapped() const { return makersSwapped_; }
  // Opens the maker's profile (index in the settings, 0 or 1).
  void openMaker(std::size_t index);
  void openProductProfile();

 private:
  void open(const std::string& url);

  platform::Workspace& workspace_;
  AboutSettings settings_;
  Coin coin_;
  std::string versionLine_;
  bool makersSwapped_ = false;
};

}  // namespace orvane

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"
#include "Platform/Sim/SimWindows.h"
#include "Platform/StatusBar.h"

namespace orvane::sim {

class SimStatusItem;

// One opening of a status item's menu, handed to the test's hook while the menu is open. The
// menu is the live model: posted work that runs while the session advances time may change it,
// and the session sees that at once.
class SimMenuSession {
 public:
  SimMenuSession(SimMainLoop& loop, SimTrace& trace, platform::Menu& menu);

  platform::Menu& menu() { return menu_; }
  std::string text() const { return platform::describeMenu(menu_); }
  bool isOpen() const { return open_; }

  // Virtual time passes with the menu open: default-mode timers wait, posted work runs.
  void advance(Ticks d);
  // Chooses the enabled item at the path of titles; the menu closes and the item's action runs
  // after it closed. False (the menu stays open) when no enabled item without a submenu is there.
  bool pick(const std::vector<std::string>& path);
  // Drags the slider of the item at the path to the value (clamped to its range): the slider's
  // action runs at once and the menu stays open. False when there is no slider there.
  bool moveSlider(const std::vector<std::string>& path, double value);
  // Dismisses the menu without choosing anything.
  void close();

  // The chosen item's action, once picked.
  const std::function<void()>& pickedAction() const { return picked_; }
  const std::vector<std::string>& pickedPath() const { return pickedPath_; }

 private:
  SimMainLoop& loop_;
  SimTrace& trace_;
  platform::Menu& menu_;
  bool open_ = true;
  std::function<void()> picked_;
  std::vector<std::string> pickedPath_;
};

using MenuSessionHandler = std::function<void(SimMenuSession&)>;

// The status item of the simulated menu bar. Its images come from the window system's asset
// catalogue. It keeps the Mac's account of a status menu in the trace: the menu is attached for
// the length of an opening ("statusItem.menu attach", "open", "close", the chosen action, then
// "detach").
class SimStatusItem final : public platform::StatusItem {
 public:
  SimStatusItem(SimMainLoop& loop, SimTrace& trace, SimWindows& windows, bool hasButton, std::string appearance,
                std::shared_ptr<MenuSessionHandler> sessionHandler);

  // platform::StatusItem
  bool hasButton() const override { return hasButton_; }
  void setClickHandler(std::function<void(Click)> handler) override { clickHandler_ = std::move(handler); }
  bool setImage(std::string_view name, platform::Size size) override;
  void setImageIsTemplate(bool isTemplate) override { isTemplate_ = isTemplate; }
  // As the Mac tells it: the bar is light when its appearance's name, lower-cased, contains "light".
  bool barIsDark() const override;
  void openMenu(platform::Menu& menu) override;

  // ---- Test controls ----
  // The user clicks the button (with the modifier flags held): the click handler runs. Nothing
  // happens without a button.
  void clickLeft(std::uint32_t modifiers = 0) { click({platform::StatusItemClick::Button::left, modifiers}); }
  void clickRight(std::uint32_t modifiers = 0) { click({platform::StatusItemClick::Button::right, modifiers}); }
  // The button's effective appearance ("NSAppearanceNameVibrantDark", "NSAppearanceNameVibrantLight"...).
  void setAppearanceName(std::string name) { appearance_ = std::move(name); }

  // The shown image's name (empty before the first), its size and template flag.
  const std::string& imageName() const { return imageName_; }
  platform::Size imageSize() const { return imageSize_; }
  bool imageIsTemplate() const { return isTemplate_; }
  // The menu attached now (open, or closed while its chosen action runs); null while none is.
  const platform::Menu* menu() const { return shown_; }
  // How often a menu was opened, and each opened menu's text as it was when it opened.
  const std::vector<std::string>& openedMenus() const { return openedMenus_; }
  // A menu is open: it has not closed yet.
  bool isMenuOpen() const { return tracking_; }

 private:
  void click(platform::StatusItemClick click);

  SimMainLoop& loop_;
  SimTrace& trace_;
  SimWindows& windows_;
  bool hasButton_;
  std::string appearance_;
  std::shared_ptr<MenuSessionHandler> sessionHandler_;
  std::function<void(Click)> clickHandler_;
  std::string imageName_;
  platform::Size imageSize_{};
  bool isTemplate_ = false;
  platform::Menu* shown_ = nullptr;
  // A menu is open (its session runs); its chosen action has not run yet.
  bool tracking_ = false;
  std::vector<std::string> openedMenus_;
};

// The simulated menu bar.
class SimStatusBar final : public platform::StatusBar {
 public:
  // The appearance of a dark menu bar (the default) and of a light one.
  static constexpr const char* kDarkAppearance = "NSAppearanceNameVibrantDark";
  static constexpr const char* kLightAppearance = "NSAppearanceNameVibrantLight";

  SimStatusBar(SimMainLoop& loop, SimTrace& trace, SimWindows& windows);

  platform::StatusItemRef makeSquareStatusItem() override;

  // ---- Test controls ----
  // The newest status item still alive; null when none.
  std::shared_ptr<SimStatusItem> item() const;
  // Items made from now on come without a button.
  void setButtonsMissing(bool missing) { buttonsMissing_ = missing; }
  // The appearance new items report; existing ones keep theirs (SimStatusItem changes it).
  void setAppearanceName(std::string name) { appearance_ = std::move(name); }
  // Runs while any status item's menu is open (null: the menu closes at once).
  void setMenuSessionHandler(MenuSessionHandler handler) { *sessionHandler_ = std::move(handler); }
  // Chooses an item of a menu the application handed out (the Dock menu): its action runs. False
  // when no enabled item is at the path.
  bool choose(const platform::Menu& menu, const std::vector<std::string>& path);

 private:
  SimMainLoop& loop_;
  SimTrace& trace_;
  SimWindows& windows_;
  bool buttonsMissing_ = false;
  std::string appearance_ = kDarkAppearance;
  std::shared_ptr<MenuSessionHandler> sessionHandler_ = std::make_shared<MenuSessionHandler>();
  std::vector<std::weak_ptr<SimStatusItem>> items_;
};

// "Ring Light > Enable Ring Light" into its titles (" > " separates them).
std::vector<std::string> menuPath(std::string_view text);
std::string menuPathText(const std::vector<std::string>& path);

}  // namespace orvane::sim

/*
 * Simulates the menu-bar status item and the menus it opens. openMenu runs one tracking session:
 * it marks the loop as tracking and hands a SimMenuSession to the shared session handler, which
 * can advance time, move sliders or pick an item. It then closes the session, restores the
 * tracking flag, and only after that runs the picked action. menuPath and menuPathText convert
 * between "A > B" text and the title lists used in traces. SimStatusBar keeps weak references to
 * its items and reports the newest live one.
 */
#include "Platform/Sim/SimStatusBar.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace orvane::sim {

namespace {

bool isLightAppearance(std::string_view appearanceName) {
  std::string lower(appearanceName);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // An appearance name containing "light" in any case counts as light; any other name, including
  // an empty one, makes barIsDark() true.
  return lower.find("light") != std::string::npos;
}

}  // namespace

std::vector<std::string> menuPath(std::string_view text) {
  std::vector<std::string> out;
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  };
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find('>', start);
    // Each piece between '>' separators is trimmed; e.g. "File > Open " gives "File" and "Open",
    // and "A >> B" keeps an empty middle title.
    out.emplace_back(trim(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  // Only empty or blank text gives an empty path; a lone ">" still gives two empty titles.
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}

std::string menuPathText(const std::vector<std::string>& path) {
  std::string out;
  for (const auto& title : path) {
    if (!out.empty()) out += " > ";
    out += title;
  }
  return out;
}

// ---- SimMenuSession ---------------------------------------------------------------------------

SimMenuSession::SimMenuSession(SimMainLoop& loop, SimTrace& trace, platform::Menu& menu)
    : loop_(loop), trace_(trace), menu_(menu) {}

void SimMenuSession::advance(Ticks d) {
  if (open_) loop_.advance(d);
}

bool SimMenuSession::pick(const std::vector<std::string>& path) {
  if (!open_) return false;
  const platform::MenuItem* item = menu_.find(path);
  // Only leaf items with an action can be picked. A pick stores the action and ends the session,
  // and openMenu runs the action after tracking stops.
  if (item == nullptr || !item->action || item->submenu) return false;
  picked_ = item->action;
  pickedPath_ = path;
  trace_.record("menu.pick " + menuPathText(path));
  open_ = false;
  return true;
}

bool SimMenuSession::moveSlider(const std::vector<std::string>& path, double value) {
  if (!open_) return false;
  std::size_t index = 0;
  platform::Menu* owner = menu_.findMenuOf(path, /*requireView=*/true, &index);
  if (owner == nullptr) return false;
  const platform::SliderView& slider = *owner->items()[index].view;
  // Out-of-range values are clamped; e.g. 1.5 on a 0 to 1 slider sets 1.
  value = std::clamp(value, slider.minValue, slider.maxValue);
  // The action may rebuild the menu: keep what it needs.
  auto onChange = slider.onChange;
  owner->setSliderValue(index, value);
  trace_.record("menu.slider " + menuPathText(path));
  if (onChange) onChange(value);
  return true;
}

void SimMenuSession::close() {
  open_ = false;
}

// ---- SimStatusItem ----------------------------------------------------------------------------

SimStatusItem::SimStatusItem(SimMainLoop& loop, SimTrace& trace, SimWindows& windows, bool hasButton,
                             std::string appearance, std::shared_ptr<MenuSessionHandler> sessionHandler)
    : loop_(loop),
      trace_(trace),
      windows_(windows),
      hasButton_(hasButton),
      appearance_(std::move(appearance)),
      sessionHandler_(std::move(sessionHandler)) {}

bool SimStatusItem::setImage(std::string_view name, platform::Size size) {
  if (!hasButton_ || !windows_.imageNamed(name)) return false;
  imageName_ = std::string(name);
  imageSize_ = size;
  return true;
}

bool SimStatusItem::barIsDark() const {
  return !isLightAppearance(appearance_);
}

void SimStatusItem::openMenu(platform::Menu& menu) {
  // A click on the button while its menu is open only closes it: nothing opens inside the open one.
  if (!hasButton_ || tracking_) return;
  // Opened again while the chosen action of an opening runs: the menu stays attached until the
  // outer opening ends.
  const bool attaches = shown_ == nullptr;
  platform::Menu* const outer = shown_;
  if (attaches) trace_.record("statusItem.menu attach");
  shown_ = &menu;
  openedMenus_.push_back(platform::describeMenu(menu));
  trace_.record("statusItem.menu open");
  // The previous tracking flag is restored rather than cleared, so a nested opening leaves the
  // outer one still tracking.
  const bool wasTracking = loop_.isTracking();
  loop_.setTracking(true);
  SimMenuSession session(loop_, trace_, menu);
  tracking_ = true;
  // The handler is read from a slot shared by every item the bar made, so a test can swap it for
  // all of them at once. With no handler, the menu opens and closes with nothing picked.
  if (const MenuSessionHandler handler = *sessionHandler_) handler(session);
  tracking_ = false;
  session.close();
  loop_.setTracking(wasTracking);
  trace_.record("statusItem.menu close");
  // The action runs only after the close is traced and tracking has ended, and it runs from a
  // copy.
  if (const auto& action = session.pickedAction()) {
    const auto run = action;
    run();
  }
  shown_ = outer;
  if (attaches) trace_.record("statusItem.menu detach");
}

void SimStatusItem::click(platform::StatusItemClick click) {
  if (!hasButton_) return;
  trace_.record(click.button == platform::StatusItemClick::Button::right ? "statusItem.click right"
                                                                          : "statusItem.click left");
  if (clickHandler_) {
    // Copied first so the handler may replace clickHandler_ while it runs.
    const auto handler = clickHandler_;
    handler(click);
  }
}

// ---- SimStatusBar -----------------------------------------------------------------------------

SimStatusBar::SimStatusBar(SimMainLoop& loop, SimTrace& trace, SimWindows& windows)
    : loop_(loop), trace_(trace), windows_(windows) {}

platform::StatusItemRef SimStatusBar::makeSquareStatusItem() {
  auto item = std::make_shared<SimStatusItem>(loop_, trace_, windows_, !buttonsMissing_, appearance_, sessionHandler_);
  // Expired items are pruned on each creation, so the list does not grow with released items.
  std::erase_if(items_, [](const auto& weak) { return weak.expired(); });
  items_.push_back(item);
  trace_.record("statusItem.create");
  return item;
}

std::shared_ptr<SimStatusItem> SimStatusBar::item() const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (auto item = it->lock()) return item;
  }
  return nullptr;
}

bool SimStatusBar::choose(const platform::Menu& menu, const std::vector<std::string>& path) {
  const platform::MenuItem* item = menu.find(path);
  // Unlike pick, this runs the action at once, with no open menu or tracking session.
  if (item == nullptr || !item->action || item->submenu) return false;
  const auto action = item->action;
  trace_.record("menu.choose " + menuPathText(path));
  action();
  return true;
}

}  // namespace orvane::sim

/*
 * Backs the what's-new window with a table of properties and actions that the view reads and calls
 * by name. Its work runs through one ScreenLife that goes on only while the window reports itself
 * open. finish, close and the view's own windowClosed action all end in windowClosed, which ends
 * that life once and notifies the view.
 */
#include "Orvane/Screens/NewVersionState.h"

#include <utility>

#include "Orvane/Screens/OnboardingCloseButton.h"
#include "Platform/Unicode.h"

namespace orvane {

NewVersionState::NewVersionState(const platform::Platform& platform, std::shared_ptr<EngineRequests> engine,
                                 HostingWindow window, bool showFirstPage)
    : platform_(platform),
      engine_(std::move(engine)),
      window_(std::move(window)),
      showFirstPage_(showFirstPage),
      life_(platform.main, platform.center, [this] { return window_.isOpen(); }) {
  // Each property is a getter evaluated when the view asks, so the view must read again after
  // changed() to see new values.
  defineProperty("live", [this] { return !ended_ && life_.alive(); });
  defineProperty("showFirstPage", [this] { return showFirstPage_; });
  defineProperty("title", [] { return title(); });
  defineProperty("subtitle", [] { return subtitle(); });
  defineProperty("features", [] {
    ViewRecords rows;
    for (auto& text : features()) rows.push_back({{"text", std::move(text)}});
    return rows;
  });
  defineAction("windowOpened", [this](const std::vector<ViewScalar>&) { windowOpened(); });
  defineAction("finish", [this](const std::vector<ViewScalar>&) { finish(); });
  defineAction("close", [this](const std::vector<ViewScalar>&) { close(); });
  defineAction("windowClosed", [this](const std::vector<ViewScalar>&) { windowClosed(); });
}

std::string NewVersionState::title() {
  return "Orvane 2.0";
}

std::string NewVersionState::subtitle() {
  return platform::uppercased("Clarity Mode update");
}

std::vector<std::string> NewVersionState::features() {
  return {"🔆 Even more seamless", "🔋 99% Less CPU Usage", "🎥 Better video support", "🌙 Eclipse Mode"};
}

void NewVersionState::windowOpened() {
  if (!life_.alive() || opened_) return;
  opened_ = true;
  // The step is voided if the life ends within the 500 ms. With the default showFirstPage of true
  // it does nothing; it only shows the page and notifies when the view model was made without it.
  life_.after(kPageShowDelay, [this] {
    if (showFirstPage_) return;
    showFirstPage_ = true;
    changed();
  });
}

void NewVersionState::finish() {
  if (!life_.alive()) return;
  OnboardingCloseButton::markSeen(platform_.preferences.standard());
  window_.close();
  // The window is closed directly here, so windowClosed is called at once instead of waiting for
  // the goes-on check to notice the closed window.
  windowClosed();
}

void NewVersionState::close() {
  if (!life_.alive()) return;
  OnboardingCloseButton::close(platform_.preferences.standard(), *engine_, window_);
  windowClosed();
}

void NewVersionState::windowClosed() {
  // Guarded because a button's action and the view's windowClosed action may both arrive for one
  // closing; the life ends and the view is notified only once.
  if (ended_) return;
  ended_ = true;
  life_.end();
  changed();
}

}  // namespace orvane

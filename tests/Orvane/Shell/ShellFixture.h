#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../EngineFixture.h"
#include "Orvane/Engine/OrvaneMetalView.h"
#include "Orvane/Shell/AppDelegate.h"

namespace orvane::testing {

// The engine's fixture plus the shell's delegate over it, with its status item made as launching
// makes it. System-log lines are collected.
class ShellTest : public EngineTest {
 protected:
  ShellTest() {
    delegate = std::make_unique<AppDelegate>(
        mac->platform(), engine,
        ShellSeams{.orvaneMetalView = &metal,
                   .systemLog = [this](std::string_view line) { systemLog.emplace_back(line); },
                   .laterAction = {}});
  }
  ~ShellTest() override { delegate.reset(); }

  // What launching does for the shell: the status item, then the observers and hot keys.
  void launch() {
    delegate->createMenuBarItem();
    delegate->addObservers();
  }

  std::shared_ptr<sim::SimStatusItem> item() { return mac->statusBar().item(); }

  // Left-clicks the status item and returns the menu's text as it opened; `whileOpen` runs with
  // the menu open.
  std::string openMenu(const sim::MenuSessionHandler& whileOpen = {}) {
    mac->statusBar().setMenuSessionHandler([&](sim::SimMenuSession& session) {
      if (whileOpen) whileOpen(session);
    });
    const std::size_t before = item()->openedMenus().size();
    item()->clickLeft();
    mac->statusBar().setMenuSessionHandler({});
    if (item()->openedMenus().size() == before) return "(no menu opened)";
    return item()->openedMenus().back();
  }

  // Opens the menu and picks the item at the path.
  bool pick(const std::vector<std::string>& path) {
    bool picked = false;
    openMenu([&](sim::SimMenuSession& session) { picked = session.pick(path); });
    mac->runReady();
    return picked;
  }

  OrvaneMetalView metal{mac->platform()};
  std::vector<std::string> systemLog;
  std::unique_ptr<AppDelegate> delegate;
};

}  // namespace orvane::testing

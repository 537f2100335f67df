// The delegate's part in the brightness keys, the global shortcuts and the control mailbox.
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/ControlMailbox.h"
#include "Orvane/Shell/ShortcutRegistrar.h"

namespace orvane {

void AppDelegate::registerShortcutHandlers() {
  // toggleOrvaneShortcutHandler, then toggleEclipseShortcutHandler: on key-up.
  shortcutRegistrar_->onKeyUp(shortcut_names::toggleOrvane, guarded(&AppDelegate::toggleOrvane));
  shortcutRegistrar_->onKeyUp(shortcut_names::toggleEclipse, guarded(&AppDelegate::toggleEclipse));
  // An open status menu's bound items follow a shortcut that changes.
  shortcutChanges_ = shortcutRegistrar_->observeChanges([this](std::string_view name) {
    if (attachedMenu_) attachedMenu_->rebindShortcut(name, shortcutRegistrar_->keyEquivalent(name));
  });
}

void AppDelegate::pollShortcutSuite() {
  controlMailbox_->pollShortcutSuite();
}

}  // namespace orvane

// The delegate's part in the brightness keys, the global shortcuts and the control mailbox.
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/ControlMailbox.h"
#include "Orvane/Shell/ShortcutRegistrar.h"

namespace orvane {

void AppDelegate::registerShortcutHandlers() {
  // toggleOrvaneShortcutHandler, then toggleEclipseShortcutHandler: on key-up.
  const auto alive = lifetime_.token();
  shortcutRegistrar_->onKeyUp(shortcut_names::toggleOrvane, guarded(&AppDelegate::toggleOrvane));
  shortcutRegistrar_->onKeyUp(shortcut_names::toggleEclipse, [this, alive] {
    if (alive) statusItem_->toggleEclipse();
  });
  // An open status menu's bound items follow a shortcut that changes.
  shortcutChanges_ = shortcutRegistrar_->observeChanges([this, alive](std::string_view name) {
    if (alive) statusItem_->shortcutChanged(name);
  });
}

}  // namespace orvane

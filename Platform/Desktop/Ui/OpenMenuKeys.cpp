#include "Platform/Desktop/Ui/OpenMenuKeys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

#include "Platform/Desktop/Ui/QtMenuRenderer.h"
#include "Platform/Desktop/X11/XEventPump.h"

namespace orvane::platform::desktop {

namespace {

bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

}  // namespace

OpenMenuKeys::OpenMenuKeys(const QtMenuRenderer& renderer, std::shared_ptr<XEventPump> x11)
    : renderer_(renderer), x11_(std::move(x11)) {
  if (qApp != nullptr) qApp->installEventFilter(this);
}

OpenMenuKeys::~OpenMenuKeys() = default;

bool OpenMenuKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  // Each key reaches the window that holds the keyboard first (the menu's, which hands it on to
  // the open submenu), then the widgets that take it.
  if (!watched->isWindowType() || qobject_cast<QMenu*>(QApplication::activePopupWidget()) == nullptr)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
    if (QAction* action = renderer_.actionForKey(key->keyCombination())) {
      chosen_ = action;
      // The open submenus too: the menu closes as it does once an item is clicked.
      while (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
      return true;
    }
  }
  if (x11_) x11_->deliverKey(event->type() == QEvent::KeyPress, key->nativeScanCode(), key->nativeModifiers());
  // A modifier key alone may begin a chord: the menu does nothing with it (the style would close
  // it at Alt, as a menu bar's Alt does).
  return isModifierKey(key->key());
}

}  // namespace orvane::platform::desktop

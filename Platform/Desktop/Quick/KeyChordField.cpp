#include "Platform/Desktop/Quick/KeyChordField.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include "Platform/Desktop/X11/CarbonKeyMap.h"
#include "Platform/Desktop/X11/X11ModifierMasks.h"

#include <X11/Xlib.h>

namespace orvane::platform::desktop {

namespace {

// The toolkit's own X connection, which delivered the event; null off X11.
Display* toolkitDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

}  // namespace

KeyChordField::KeyChordField(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemAcceptsInputMethod, false);
  setActiveFocusOnTab(false);
}

std::optional<KeyChordField::Chord> KeyChordField::chordOf(const QKeyEvent& event) {
  // X key codes (and Wayland's) are the evdev codes plus 8.
  const quint32 scanCode = event.nativeScanCode();
  if (scanCode == 0 || scanCode > 255) return std::nullopt;
  const auto keyCode = CarbonKeyMap::carbonKeyCodeForXKeyCode(static_cast<std::uint8_t>(scanCode));
  if (!keyCode) return std::nullopt;
  std::uint32_t modifiers = 0;
  if (Display* display = toolkitDisplay()) {
    // The event's X state read through the server's modifier mapping, as the grabs read it.
    modifiers = X11ModifierMasks::read(display).carbonModifiers(event.nativeModifiers());
  } else {
    const Qt::KeyboardModifiers m = event.modifiers();
    modifiers = CarbonKeyMap::carbonModifiers(LogicalModifiers{
        .command = m.testFlag(Qt::MetaModifier),
        .shift = m.testFlag(Qt::ShiftModifier),
        .option = m.testFlag(Qt::AltModifier),
        .control = m.testFlag(Qt::ControlModifier),
    });
  }
  return Chord{*keyCode, modifiers};
}

void KeyChordField::setCapturing(bool capturing) {
  if (capturing == capturing_) return;
  capturing_ = capturing;
  if (!capturing_) {
    setFocus(false);
  } else if (window() != nullptr) {
    // (Out of a window, as in a screen made while its recorder records, the keyboard is taken
    // once the field is in one.)
    takeKeyboard();
  }
  Q_EMIT capturingChanged();
}

void KeyChordField::takeKeyboard() {
  forceActiveFocus(Qt::OtherFocusReason);
  // Focus within the screen is not yet the keyboard: the screen's window (inside the window
  // the shell shows) must be the one the keys go to.
  if (window() != nullptr && QGuiApplication::focusWindow() != window()) window()->requestActivate();
}

bool KeyChordField::event(QEvent* event) {
  // A chord being recorded never fires one of the window's own shortcuts.
  if (capturing_ && event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return QQuickItem::event(event);
}

void KeyChordField::itemChange(ItemChange change, const ItemChangeData& value) {
  // Not now: the tree is still moving into the window, and a focus changed in the middle of
  // that leaves the item and its window out of step (the window would keep naming the item as
  // the keyboard's after it is gone). Once the move is over.
  if (change == ItemSceneChange && value.window != nullptr && capturing_) {
    const auto later = [this] {
      if (capturing_ && window() != nullptr) takeKeyboard();
    };
    QMetaObject::invokeMethod(this, later, Qt::QueuedConnection);
  }
  if (change == ItemActiveFocusHasChanged && !value.boolValue && capturing_) Q_EMIT focusLost();
  QQuickItem::itemChange(change, value);
}

void KeyChordField::keyPressEvent(QKeyEvent* event) {
  if (!capturing_) {
    event->ignore();
    return;
  }
  // Every key is the recorder's while it records: none goes on to the window's shortcuts or
  // focus chain.
  event->accept();
  if (event->isAutoRepeat()) return;
  if (const auto chord = chordOf(*event))
    Q_EMIT chordPressed(static_cast<int>(chord->carbonKeyCode), static_cast<int>(chord->carbonModifiers));
}

void KeyChordField::keyReleaseEvent(QKeyEvent* event) {
  if (capturing_) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace orvane::platform::desktop

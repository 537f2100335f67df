#pragma once

#include <QQuickItem>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace orvane::platform::desktop {

// The key catcher of the shortcut recorder, for QML ("import Orvane.Desktop"). While
// `capturing`, it holds the keyboard (the focus within its screen, and the screen's window as
// the one keys go to) and each key pressed comes out as a chord the way the global shortcuts are
// kept and grabbed: the key by its position (the native scan code through the Carbon key table,
// so that the shortcut later fires on the key it was recorded on, whatever the layout) and the
// modifiers as the grabs read them (command = Super, option = Alt, control = Control, shift).
// Keys outside the table, the modifier keys among them, come out as nothing.
class KeyChordField : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(bool capturing READ capturing WRITE setCapturing NOTIFY capturingChanged)

 public:
  explicit KeyChordField(QQuickItem* parent = nullptr);

  struct Chord {
    std::uint32_t carbonKeyCode;
    std::uint32_t carbonModifiers;
  };
  // A key event as a chord; nullopt for a key outside the table.
  static std::optional<Chord> chordOf(const QKeyEvent& event);

  bool capturing() const { return capturing_; }
  void setCapturing(bool capturing);

 Q_SIGNALS:
  void chordPressed(int carbonKeyCode, int carbonModifiers);
  // The keyboard went elsewhere while capturing (another window, another control).
  void focusLost();
  void capturingChanged();

 protected:
  bool event(QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void takeKeyboard();

  bool capturing_ = false;
};

}  // namespace orvane::platform::desktop

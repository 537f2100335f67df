#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QQuickItem;

namespace orvane::platform::desktop {

// The list of a pop-up button, for QML ("import Orvane.Desktop"): shown in full as a menu of
// the desktop (a QMenu through the menu renderer), over the button with the chosen item under
// the pointer and its check mark, as wide as the button at least, and outside the button's window
// where the list needs the room (a Qt Quick pop-up cannot leave its window, and a long list would
// show a few rows of itself there).
class PopUpMenu : public QObject {
  Q_OBJECT

 public:
  explicit PopUpMenu(QObject* parent = nullptr);

  // "Orvane.Desktop" 1.0, once per process.
  static void registerQmlType();

  // Opens the menu of `items` for `button` once the current event is handled (a click handler
  // is no place for the menu's own event loop); `chosen` follows a choice.
  Q_INVOKABLE void open(QQuickItem* button, const QStringList& items, int current);

 Q_SIGNALS:
  void chosen(int index);

 private:
  void show(QPointer<QQuickItem> button, QStringList items, int current);
};

}  // namespace orvane::platform::desktop

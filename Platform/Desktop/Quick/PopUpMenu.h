#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "Platform/Desktop/Ui/QuickScreens.h"

class QQuickItem;

namespace orvane::platform::desktop {

// The list of a pop-up button, for QML ("import Orvane.Desktop"): shown in full as a menu of the
// desktop over the button (a Qt Quick pop-up cannot leave its window, and a long list would show
// a few rows of itself there). The menu itself is the desktop side's (setShower), as the Qt
// Quick side draws no widgets.
class PopUpMenu : public QObject {
  Q_OBJECT

 public:
  explicit PopUpMenu(QObject* parent = nullptr);

  // What shows the lists, for the whole process; none: a list does not open.
  static void setShower(QuickScreens::PopUpListShower shower);

  // Opens the menu of `items` for `button` once the current event is handled (a click handler
  // is no place for the menu's own event loop); `chosen` follows a choice.
  Q_INVOKABLE void open(QQuickItem* button, const QStringList& items, int current);

 Q_SIGNALS:
  void chosen(int index);

 private:
  void show(QPointer<QQuickItem> button, QStringList items, int current);
};

}  // namespace orvane::platform::desktop

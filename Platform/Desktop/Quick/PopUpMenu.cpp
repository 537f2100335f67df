/*
 * Opens a pop-up button's list through one process-wide shower. open defers to the event loop;
 * show then checks the button, maps it to global coordinates, runs the blocking shower and emits
 * chosen for a non-negative index.
 */
#include "Platform/Desktop/Quick/PopUpMenu.h"

#include <QQuickItem>
#include <QTimer>

namespace orvane::platform::desktop {

namespace {

QuickScreens::PopUpListShower& shower() {
  static QuickScreens::PopUpListShower theShower;
  return theShower;
}

}  // namespace

PopUpMenu::PopUpMenu(QObject* parent) : QObject(parent) {}

void PopUpMenu::setShower(QuickScreens::PopUpListShower show) {
  shower() = std::move(show);
}

void PopUpMenu::open(QQuickItem* button, const QStringList& items, int current) {
  // The QPointer turns null if the button is destroyed before the zero-delay timer fires; with
  // `this` as context, the call is dropped if the menu goes first.
  QTimer::singleShot(0, this, [this, target = QPointer<QQuickItem>(button), items, current] {
    show(target, items, current);
  });
}

void PopUpMenu::show(QPointer<QQuickItem> button, QStringList items, int current) {
  if (button.isNull() || !button->isVisible() || items.isEmpty() || !shower()) return;
  const QRectF place(button->mapToGlobal(QPointF(0, 0)), QSizeF(button->width(), button->height()));
  QPointer<PopUpMenu> self(this);
  const int chosenIndex = shower()(items, current, place);
  // The menu's own loop ran: the screen may have gone meanwhile.
  if (self.isNull() || chosenIndex < 0) return;
  Q_EMIT chosen(chosenIndex);
}

}  // namespace orvane::platform::desktop

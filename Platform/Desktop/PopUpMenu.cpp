#include "Platform/Desktop/PopUpMenu.h"

#include <QAction>
#include <QMenu>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqml.h>

#include <cmath>

#include "Platform/Desktop/QtMenuRenderer.h"
#include "Platform/Menu.h"

namespace orvane::platform::desktop {

PopUpMenu::PopUpMenu(QObject* parent) : QObject(parent) {}

void PopUpMenu::registerQmlType() {
  static const bool registered = [] {
    qmlRegisterType<PopUpMenu>("Orvane.Desktop", 1, 0, "PopUpMenu");
    return true;
  }();
  (void)registered;
}

void PopUpMenu::open(QQuickItem* button, const QStringList& items, int current) {
  QTimer::singleShot(0, this, [this, target = QPointer<QQuickItem>(button), items, current] {
    show(target, items, current);
  });
}

void PopUpMenu::show(QPointer<QQuickItem> button, QStringList items, int current) {
  if (button.isNull() || !button->isVisible() || items.isEmpty()) return;
  // The list as a menu model, each item choosing its place; the chosen one checked.
  int chosenIndex = -1;
  Menu model;
  std::vector<MenuItem> entries;
  for (int i = 0; i < items.size(); ++i) {
    entries.push_back(MenuItem{.title = items[i].toStdString(),
                               .action = [&chosenIndex, i] { chosenIndex = i; },
                               .checked = i == current});
  }
  model.setItems(std::move(entries));

  QMenu menu;
  QtMenuRenderer renderer(model, menu);
  const QRectF place(button->mapToGlobal(QPointF(0, 0)), QSizeF(button->width(), button->height()));
  menu.setMinimumWidth(static_cast<int>(std::ceil(place.width())));
  QAction* at = current >= 0 ? renderer.actionAt(static_cast<std::size_t>(current)) : nullptr;
  // The chosen item over the button, centred on it in height (the pointer that opened the list
  // rests on it); without one, the list opens below the button.
  QPoint pos(static_cast<int>(std::lround(place.left())), static_cast<int>(std::lround(place.bottom())));
  if (at != nullptr) {
    const int itemHeight = menu.actionGeometry(at).height();
    pos.setY(static_cast<int>(std::lround(place.center().y() - itemHeight / 2.0)));
  }
  QPointer<PopUpMenu> self(this);
  QAction* picked = menu.exec(pos, at);
  if (auto run = renderer.actionFor(picked)) run();
  if (self.isNull() || chosenIndex < 0) return;
  Q_EMIT chosen(chosenIndex);
}

}  // namespace orvane::platform::desktop

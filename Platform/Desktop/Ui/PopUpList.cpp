#include "Platform/Desktop/Ui/PopUpList.h"

#include <QAction>
#include <QMenu>

#include <cmath>
#include <vector>

#include "Platform/Desktop/Ui/QtMenuRenderer.h"
#include "Platform/Menu.h"

namespace orvane::platform::desktop {

int showPopUpList(const QStringList& items, int current, const QRectF& place) {
  if (items.isEmpty()) return -1;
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
  menu.setMinimumWidth(static_cast<int>(std::ceil(place.width())));
  QAction* at = current >= 0 && current < items.size() ? renderer.actionAt(static_cast<std::size_t>(current))
                                                        : nullptr;
  // The chosen item over the button, centred on it in height (the pointer that opened the list
  // rests on it); without one, the list opens below the button.
  QPoint pos(static_cast<int>(std::lround(place.left())), static_cast<int>(std::lround(place.bottom())));
  if (at != nullptr) {
    const int itemHeight = menu.actionGeometry(at).height();
    pos.setY(static_cast<int>(std::lround(place.center().y() - itemHeight / 2.0)));
  }
  QAction* picked = menu.exec(pos, at);
  if (auto run = renderer.actionFor(picked)) run();
  return chosenIndex;
}

}  // namespace orvane::platform::desktop

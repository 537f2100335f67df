#pragma once

#include <QRectF>
#include <QStringList>

namespace orvane::platform::desktop {

// Shows a pop-up button's list in full as a menu of the desktop (a QMenu through the menu
// renderer) over the button at `place` (global coordinates): the item `current` checked and under
// the pointer, the menu as wide as the button at least, outside the button's window where the
// list needs the room. Returns when the menu closes: the index chosen, or -1.
int showPopUpList(const QStringList& items, int current, const QRectF& place);

}  // namespace orvane::platform::desktop

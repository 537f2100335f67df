#pragma once

#include <QKeyCombination>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Menu.h"

class QAction;
class QMenu;

namespace orvane::platform::desktop {

// Shows a menu model in a QMenu: titles, separators (never collapsed), greyed-out items, check
// marks, key equivalents, submenus, and slider views as widget actions. While the menu is open the model
// may change: update() follows it in place (the same actions and sliders when the shape stayed,
// so a slider being dragged stays under the pointer). The model must outlive the renderer.
class QtMenuRenderer {
 public:
  QtMenuRenderer(Menu& model, QMenu& menu);
  ~QtMenuRenderer();
  QtMenuRenderer(const QtMenuRenderer&) = delete;
  QtMenuRenderer& operator=(const QtMenuRenderer&) = delete;

  // Shows the model as it is now.
  void update();
  // The action to run for a chosen QAction (the model item's, as rendered); empty for none.
  std::function<void()> actionFor(const QAction* chosen) const;
  // The QAction showing the model's item at `index` of the top level; null when there is none.
  QAction* actionAt(std::size_t index) const;
  // The QAction of the enabled item, at any level, whose key equivalent the key is; null for
  // none. A global shortcut's chord is no key equivalent here: it fires as the hot key it is.
  QAction* actionForKey(QKeyCombination key) const;

  // The key sequence of a key equivalent: command alone is Ctrl (the desktop's menu convention);
  // with other modifiers, command is the Super key, option Alt, control Ctrl. The menu names the
  // key with it, except for a global shortcut's chord, named with the symbols the Shortcuts pane
  // shows ("⌃⌥⌘V").
  static QString keySequenceText(const KeyEquivalent& key);

 private:
  struct Level;
  void render(Level& level, Menu& model, QMenu& menu);
  bool sameShape(const Level& level, const Menu& model) const;

  Menu& model_;
  std::unique_ptr<Level> root_;
  bool applyingSlider_ = false;
};

}  // namespace orvane::platform::desktop

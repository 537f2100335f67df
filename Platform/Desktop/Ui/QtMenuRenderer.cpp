/*
 * Mirrors a Menu model into a QMenu tree, one Level per menu, with one entry per model item.
 * render() rebuilds a level's QActions (and, for slider items, a QSlider inside a widget action)
 * only when sameShape() finds the kinds of items changed; it then sets each entry's text, state,
 * check and shortcut in place. Submenu levels observe their own models and re-render themselves,
 * while the root is re-rendered through update(). actionFor() and actionForKey() walk the same
 * tree back to the model, so entries must line up index by index with the model's items.
 */
#include "Platform/Desktop/Ui/QtMenuRenderer.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSlider>
#include <QWidgetAction>

#include <cmath>

namespace orvane::platform::desktop {

namespace {

// Sliders run over whole steps; this many across the model's range.
constexpr int kSliderSteps = 1000;

// For example, "Save & Quit" becomes "Save && Quit", which Qt draws with one ampersand and no
// mnemonic.
QString menuText(const std::string& title) {
  // '&' marks a mnemonic in Qt; a title shows it as it is.
  return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A global shortcut's chord is named as the Shortcuts pane names it ("⌃⌥⌘D"), which a key
// sequence cannot spell: the menu draws the text after a tab in the key's place. Other key
// equivalents keep the key sequence's words ("Ctrl+Q"), which name the key that works.
QString itemText(const MenuItem& item) {
  QString text = menuText(item.title);
  // Only an item bound to a global shortcut gets the symbols as text; any other key equivalent
  // shows through the action's shortcut, set in render().
  if (item.keyEquivalent && !item.boundShortcut.empty())
    text += QLatin1Char('\t') + QString::fromStdString(describeKeyEquivalent(*item.keyEquivalent));
  return text;
}

int sliderPosition(const SliderView& view) {
  const double span = view.maxValue - view.minValue;
  // This test also catches an empty, reversed or NaN range, so it never divides by zero or by a
  // negative span.
  if (!(span > 0)) return 0;
  // With min 0, max 2 and value 0.5: 0.5 / 2 * 1000 = 250.
  return static_cast<int>(std::lround((view.value - view.minValue) / span * kSliderSteps));
}

double sliderValue(const SliderView& view, int position) {
  // The inverse of sliderPosition, not rounded: position 250 on 0..2 gives 0.5, so values move in
  // steps of a thousandth of the span.
  return view.minValue + (view.maxValue - view.minValue) * position / kSliderSteps;
}

}  // namespace

// One menu level as rendered: per model item its QAction, its slider and its submenu level.
struct QtMenuRenderer::Level {
  // The three flags record what the item was when the entry was built, for sameShape() to compare
  // with the model; action and slider are QPointers, so a deleted Qt object reads as null.
  struct Entry {
    QPointer<QAction> action;
    QPointer<QSlider> slider;
    std::unique_ptr<Level> submenu;
    bool separator = false;
    bool hasView = false;
    bool hasSubmenu = false;
  };
  QPointer<QMenu> menu;
  Menu* model = nullptr;
  std::vector<Entry> entries;
  // Set only for submenu levels (see render()); the root's changes are followed by the caller
  // through update().
  Observation changes;
};

QtMenuRenderer::QtMenuRenderer(Menu& model, QMenu& menu) : model_(model), root_(std::make_unique<Level>()) {
  root_->menu = &menu;
  // Renders at once, so the menu is filled before it is first shown.
  update();
}

QtMenuRenderer::~QtMenuRenderer() = default;

// Command alone with key "q" gives "Ctrl+Q"; control and command with "d" give "Ctrl+Meta+D".
// Modifiers always come in the order Ctrl, Alt, Shift, Meta.
QString QtMenuRenderer::keySequenceText(const KeyEquivalent& key) {
  QString text;
  const std::uint32_t m = key.modifiers;
  if (m == kModifierCommand) {
    text = QStringLiteral("Ctrl+");
  } else {
    if (m & kModifierControl) text += QStringLiteral("Ctrl+");
    if (m & kModifierOption) text += QStringLiteral("Alt+");
    if (m & kModifierShift) text += QStringLiteral("Shift+");
    if (m & kModifierCommand) text += QStringLiteral("Meta+");
  }
  return text + QString::fromStdString(key.key).toUpper();
}

void QtMenuRenderer::update() {
  render(*root_, model_, *root_->menu);
}

// Titles, enabled state and checks are not compared: the second pass of render() sets them in
// place. Any difference in count or kind, or an action that was deleted, forces a rebuild.
bool QtMenuRenderer::sameShape(const Level& level, const Menu& model) const {
  const auto& items = model.items();
  if (level.entries.size() != items.size()) return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& e = level.entries[i];
    if (e.separator != items[i].separator || e.hasView != items[i].view.has_value() ||
        e.hasSubmenu != (items[i].submenu != nullptr) || e.action.isNull())
      return false;
  }
  return true;
}

void QtMenuRenderer::render(Level& level, Menu& model, QMenu& menu) {
  level.menu = &menu;
  if (level.model != &model) {
    level.model = &model;
    // A submenu's own changes re-render this level (the root's are the caller's to follow).
    if (&model != &model_) level.changes = model.observeChanges([this, &level] {
      // applyingSlider_ skips the re-render that the slider's own setSliderValue would cause, so
      // the slider under the pointer is not rebuilt while it is dragged.
      if (!applyingSlider_ && level.menu && level.model) render(level, *level.model, *level.menu);
    });
  }
  const auto& items = model.items();
  if (!sameShape(level, model)) {
    // The old actions go once the new ones are in: an open menu left without any closes.
    const QList<QAction*> old = menu.actions();
    level.entries.clear();
    // Separators stay visible even next to each other or at the menu's ends, just as the model has
    // them.
    menu.setSeparatorsCollapsible(false);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const MenuItem& item = items[i];
      Level::Entry entry;
      entry.separator = item.separator;
      entry.hasView = item.view.has_value();
      entry.hasSubmenu = item.submenu != nullptr;
      if (item.separator) {
        entry.action = menu.addSeparator();
      } else if (item.view) {
        auto* widgetAction = new QWidgetAction(&menu);
        auto* holder = new QWidget();
        holder->setFixedSize(static_cast<int>(item.view->size.width), static_cast<int>(item.view->size.height));
        auto* slider = new QSlider(Qt::Horizontal, holder);
        const Rect& f = item.view->sliderFrame;
        // The model's frame counts y up from the view's bottom, while Qt counts down: in a 40-high
        // view, a 20-high frame at y 5 gets top 40 - 5 - 20 = 15.
        slider->setGeometry(static_cast<int>(f.x), static_cast<int>(item.view->size.height - f.y - f.height),
                            static_cast<int>(f.width), static_cast<int>(f.height));
        slider->setRange(0, kSliderSteps);
        widgetAction->setDefaultWidget(holder);
        menu.addAction(widgetAction);
        entry.action = widgetAction;
        entry.slider = slider;
        // The report looks up item i again when it fires, since the model may have changed since
        // this build, and it drops the report if that item is gone or is no longer a slider.
        Menu* owner = &model;
        // Reports the slider's position (the one it was dragged to, or its value after a key or
        // a click on the track).
        auto report = [this, owner, i](int position) {
          const auto& now = owner->items();
          if (i >= now.size() || !now[i].view) return;
          const SliderView view = *now[i].view;
          const double value = sliderValue(view, position);
          applyingSlider_ = true;
          owner->setSliderValue(i, value);
          applyingSlider_ = false;
          if (view.onChange) view.onChange(value);
        };
        // sliderMoved reports each drag position. actionTriggered covers keys and track clicks,
        // but Qt emits it before the value changes, so that report is queued to read the new
        // value; it is skipped while the handle is held, as sliderMoved covers that case.
        if (item.view->continuous) {
          QObject::connect(slider, &QSlider::sliderMoved, slider, report);
          QObject::connect(slider, &QSlider::actionTriggered, slider, [slider, report](int) {
            if (slider->isSliderDown()) return;
            QMetaObject::invokeMethod(slider, [slider, report] { report(slider->value()); }, Qt::QueuedConnection);
          });
        } else {
          // A non-continuous slider reports only when the handle is let go.
          QObject::connect(slider, &QSlider::sliderReleased, slider, [slider, report] { report(slider->value()); });
        }
      } else if (item.submenu) {
        auto* sub = new QMenu(menuText(item.title), &menu);
        entry.action = menu.addMenu(sub);
        entry.submenu = std::make_unique<Level>();
      } else {
        entry.action = menu.addAction(menuText(item.title));
      }
      level.entries.push_back(std::move(entry));
    }
    for (QAction* action : old) {
      menu.removeAction(action);
      // Only actions this menu owns, and that no widget still uses, are deleted; others are just
      // taken out of the menu.
      if (action->parent() == &menu && action->associatedObjects().isEmpty()) delete action;
    }
  }
  // The values of every entry, in place.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    Level::Entry& entry = level.entries[i];
    if (item.separator || entry.action.isNull()) continue;
    QAction* action = entry.action;
    // Slider items stay enabled whatever the item says, so their widget can take input.
    action->setEnabled(item.isEnabled() || item.view.has_value());
    if (item.view) {
      // A held slider is not moved under the pointer; the signal blocker stops this update from
      // the model from being reported back as a user change.
      if (entry.slider && !entry.slider->isSliderDown()) {
        const QSignalBlocker block(entry.slider.data());
        entry.slider->setValue(sliderPosition(*item.view));
      }
      continue;
    }
    action->setText(itemText(item));
    // Checkable only while checked, so an unchecked item shows no empty check box.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    if (item.keyEquivalent) {
      action->setShortcut(QKeySequence(keySequenceText(*item.keyEquivalent)));
      action->setShortcutVisibleInContextMenu(true);
    } else {
      // Clears any shortcut left from a key equivalent the item no longer has.
      action->setShortcut(QKeySequence());
    }
    // Each submenu is filled through its own level, in this same pass.
    if (item.submenu && entry.submenu && action->menu()) render(*entry.submenu, *item.submenu, *action->menu());
  }
}

QAction* QtMenuRenderer::actionAt(std::size_t index) const {
  // Top level only; an index past the end gives null.
  return index < root_->entries.size() ? root_->entries[index].action.data() : nullptr;
}

QAction* QtMenuRenderer::actionForKey(QKeyCombination key) const {
  const QKeySequence typed(key);
  // Searches depth first in model order, with submenu contents searched where they stand, so the
  // first matching item wins. Items bound to a global shortcut, disabled items and items without
  // an action never match.
  std::function<QAction*(const Level&)> find = [&](const Level& level) -> QAction* {
    if (level.model == nullptr) return nullptr;
    const auto& items = level.model->items();
    for (std::size_t i = 0; i < level.entries.size() && i < items.size(); ++i) {
      const auto& entry = level.entries[i];
      const MenuItem& item = items[i];
      if (entry.submenu) {
        if (QAction* found = find(*entry.submenu)) return found;
      } else if (entry.action && item.keyEquivalent && item.boundShortcut.empty() && item.isEnabled() &&
                 item.action && entry.action->shortcut() == typed) {
        return entry.action;
      }
    }
    return nullptr;
  };
  return find(*root_);
}

std::function<void()> QtMenuRenderer::actionFor(const QAction* chosen) const {
  if (chosen == nullptr) return {};
  // Matches by pointer, searching depth first; separators and slider items never give an action.
  std::function<std::function<void()>(const Level&)> find = [&](const Level& level) -> std::function<void()> {
    if (level.model == nullptr) return {};
    const auto& items = level.model->items();
    for (std::size_t i = 0; i < level.entries.size() && i < items.size(); ++i) {
      const auto& entry = level.entries[i];
      if (entry.action == chosen && !items[i].separator && !items[i].view && items[i].action) return items[i].action;
      if (entry.submenu) {
        if (auto found = find(*entry.submenu)) return found;
      }
    }
    return {};
  };
  return find(*root_);
}

}  // namespace orvane::platform::desktop

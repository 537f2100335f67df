#pragma once

#include <QObject>

#include <memory>

class QAction;

namespace orvane::platform::desktop {

class QtMenuRenderer;
class XEventPump;

// The keys typed while a menu runs its exec, from construction to destruction. The menu holds
// the keyboard then: X hands every key to it and activates no passive grab, and Qt matches no
// shortcut of a popup's actions. So a key equivalent the menu shows chooses its item and closes
// the menu, as a click does, and every other key also reaches the global shortcuts, through
// Orvane's own X connection (`x11`; null: none) as their grabs would have read it.
class OpenMenuKeys final : public QObject {
 public:
  OpenMenuKeys(const QtMenuRenderer& renderer, std::shared_ptr<XEventPump> x11);
  ~OpenMenuKeys() override;

  // The item chosen by its key equivalent; null for none.
  QAction* chosen() const { return chosen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const QtMenuRenderer& renderer_;
  std::shared_ptr<XEventPump> x11_;
  QAction* chosen_ = nullptr;
};

}  // namespace orvane::platform::desktop

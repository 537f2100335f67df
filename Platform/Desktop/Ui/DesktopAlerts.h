#pragma once

#include <memory>

#include "Platform/Alerts.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"

class QMessageBox;

namespace orvane::platform::desktop {

class TaskbarPresence;

// Alerts as the desktop's own dialogs, centred on the screen of the window they belong to, with
// the alert's texts and buttons in their order. A sheet is answered asynchronously: the
// completion runs as a main-loop task once the user answered. runModal blocks (the main loop's
// default-mode work waits meanwhile).
class DesktopAlerts final : public Alerts {
 public:
  // The dialogs are listed in the task bar as `taskbar` says (always, without one).
  explicit DesktopAlerts(MainLoop& main, TaskbarPresence* taskbar = nullptr);
  ~DesktopAlerts() override;
  DesktopAlerts(const DesktopAlerts&) = delete;
  DesktopAlerts& operator=(const DesktopAlerts&) = delete;

  void beginSheet(const WindowRef& host, AlertSpec alert, AlertCompletion completion) override;
  // A modal alert centred on the main screen.
  AlertResponse runModal(AlertSpec alert) override;
  AlertResponse runModal(const ScreenRef& screen, AlertSpec alert);

  // The response when a dialog closes without a button (closed by its window frame).
  static constexpr AlertResponse kDismissed = 0;

  // Open dialogs, oldest first (tests and screenshots).
  std::vector<QMessageBox*> openDialogs() const;

 private:
  std::unique_ptr<QMessageBox> makeDialog(const ScreenRef& screen, const AlertSpec& alert);
  // Right before the dialog is shown.
  void prepareToShow(QMessageBox& box);

  MainLoop& main_;
  TaskbarPresence* taskbar_;
  std::vector<std::unique_ptr<QMessageBox>> open_;
  Lifetime lifetime_;
};

}  // namespace orvane::platform::desktop

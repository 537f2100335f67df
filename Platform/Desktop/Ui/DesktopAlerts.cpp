#include "Platform/Desktop/Ui/DesktopAlerts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

#include "Platform/Desktop/Ui/ScreenSpace.h"
#include "Platform/Desktop/X11/TaskbarPresence.h"

namespace orvane::platform::desktop {

namespace {

QMessageBox::Icon iconFor(AlertStyle style) {
  switch (style) {
    case AlertStyle::Critical:
      return QMessageBox::Critical;
    case AlertStyle::Informational:
      return QMessageBox::Information;
    case AlertStyle::Warning:
      break;
  }
  return QMessageBox::Warning;
}

AlertResponse responseOf(const QMessageBox& box) {
  // Buttons were added in the alert's order; the layout may show them differently.
  const QAbstractButton* clicked = box.clickedButton();
  const QVariant index = clicked != nullptr ? clicked->property("orvaneIndex") : QVariant();
  if (!index.isValid()) return DesktopAlerts::kDismissed;
  return kAlertFirstButtonReturn + index.toInt();
}

// Alert texts quote outside words (a server's answer): they are shown as written, never as
// rich text, whose links would start the desktop's opener with anything. Each label is plain
// before it holds its text; the informative one exists only once there is a text, so it is
// made with a placeholder first. Plain labels keep the texts' line breaks.
void setPlainTexts(QMessageBox& box, const QString& message, const QString& informative) {
  const auto makePlain = [&box] {
    for (QLabel* label : box.findChildren<QLabel*>()) {
      label->setTextFormat(Qt::PlainText);
      label->setOpenExternalLinks(false);
    }
  };
  box.setTextFormat(Qt::PlainText);
  makePlain();
  box.setText(message);
  if (!informative.isEmpty()) {
    box.setInformativeText(QStringLiteral(" "));
    makePlain();
    box.setInformativeText(informative);
  }
  // A plain message would not wrap: only a rich one does in a message box.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) label->setWordWrap(true);
}

}  // namespace

DesktopAlerts::DesktopAlerts(MainLoop& main, TaskbarPresence* taskbar) : main_(main), taskbar_(taskbar) {}

DesktopAlerts::~DesktopAlerts() = default;

std::unique_ptr<QMessageBox> DesktopAlerts::makeDialog(const ScreenRef& screen, const AlertSpec& alert) {
  auto box = std::make_unique<QMessageBox>();
  box->setIcon(iconFor(alert.style));
  box->setWindowTitle(QStringLiteral("Orvane"));
  setPlainTexts(*box, QString::fromStdString(alert.messageText), QString::fromStdString(alert.informativeText));
  std::vector<std::string> buttons = alert.buttons;
  if (buttons.empty()) buttons.emplace_back("OK");
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    QPushButton* button = box->addButton(QString::fromStdString(buttons[i]),
                                         i == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
    button->setProperty("orvaneIndex", static_cast<int>(i));
    if (i == 0) box->setDefaultButton(button);
  }
  box->adjustSize();
  if (screen) {
    const QRectF area = ScreenSpace::current().toDesktop(screen->frame());
    const QSize size = box->sizeHint();
    box->move(static_cast<int>(area.center().x() - size.width() / 2.0),
              static_cast<int>(area.center().y() - size.height() / 2.0));
  }
  return box;
}

void DesktopAlerts::prepareToShow(QMessageBox& box) {
  if (taskbar_ == nullptr) return;
  box.winId();  // the dialog's native window, made now so that its states can be set before it maps
  if (QWindow* window = box.windowHandle()) taskbar_->prepare(*window);
}

void DesktopAlerts::beginSheet(const WindowRef& host, AlertSpec alert, AlertCompletion completion) {
  auto box = makeDialog(host ? host->screen() : nullptr, alert);
  QMessageBox* raw = box.get();
  open_.push_back(std::move(box));
  QObject::connect(raw, &QMessageBox::finished, raw,
                   [this, alive = lifetime_.token(), raw, completion = std::move(completion)](int) {
    if (!alive) return;
    const AlertResponse response = responseOf(*raw);
    // The dialog goes once Qt is done with it; the answer runs as a main-loop task.
    auto it = std::find_if(open_.begin(), open_.end(), [raw](const auto& b) { return b.get() == raw; });
    if (it != open_.end()) {
      it->release()->deleteLater();
      open_.erase(it);
    }
    if (completion) main_.post([completion, response] { completion(response); });
  });
  prepareToShow(*raw);
  raw->open();
}

AlertResponse DesktopAlerts::runModal(AlertSpec alert) {
  return runModal(nullptr, std::move(alert));
}

AlertResponse DesktopAlerts::runModal(const ScreenRef& screen, AlertSpec alert) {
  auto box = makeDialog(screen, alert);
  const bool wasTracking = main_.isTracking();
  main_.setTracking(true);
  prepareToShow(*box);
  box->exec();
  main_.setTracking(wasTracking);
  return responseOf(*box);
}

std::vector<QMessageBox*> DesktopAlerts::openDialogs() const {
  std::vector<QMessageBox*> out;
  for (const auto& box : open_) out.push_back(box.get());
  return out;
}

}  // namespace orvane::platform::desktop

/*
 * Builds screen views from the QML files of one folder: makeView checks the name, creates the
 * shared engine on first use, loads the file in a child context that exposes the model adaptor,
 * and hands everything to a QmlScreenView inside a new desktop view. applyTheme reaches the
 * folder's Theme through a throwaway probe component.
 */
#include "Platform/Desktop/QmlScreenHost.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

#include "Platform/Desktop/DesktopView.h"
#include "Platform/Desktop/DesktopWindows.h"
#include "Platform/Desktop/KeyChordField.h"
#include "Platform/Desktop/PopUpMenu.h"
#include "Platform/Desktop/QmlScreenView.h"
#include "Platform/Desktop/QmlViewModel.h"
#include "Platform/Desktop/SystemLog.h"

namespace orvane::platform::desktop {

QmlScreenHost::QmlScreenHost(DesktopWindows& windows, std::filesystem::path qmlFolder)
    : windows_(windows), folder_(std::move(qmlFolder)) {}

QmlScreenHost::~QmlScreenHost() = default;

void QmlScreenHost::setAnimationsEnabled(bool enabled) {
  animationsEnabled_ = enabled;
  // Before the engine exists this only stores the value; makeView applies it when it creates the
  // engine.
  applyTheme();
}

void QmlScreenHost::applyTheme() {
  if (!engine_ || !std::filesystem::exists(folder_ / "Theme.qml")) return;
  // The screens' folder's Theme singleton, reached as any screen of the folder reaches it.
  QQmlComponent probe(engine_.get());
  // The trailing slash makes the URL a folder, so "ThemeProbe.qml" resolves inside it.
  const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(folder_.string()) + QLatin1Char('/'));
  // Importing the folder gives the probe the same Theme singleton this engine gives every screen,
  // so the property set here reaches them all.
  probe.setData("import QtQuick\nimport \"" + folder.toString().toUtf8() +
                    "\"\nQtObject { property QtObject theme: Theme }",
                folder.resolved(QUrl(QStringLiteral("ThemeProbe.qml"))));
  std::unique_ptr<QObject> holder(probe.create());
  if (!holder) {
    SystemLog::notice("the screens' Theme did not load: " + probe.errorString().toStdString());
    return;
  }
  if (auto* theme = holder->property("theme").value<QObject*>())
    theme->setProperty("animationsEnabled", animationsEnabled_);
}

std::shared_ptr<DesktopView> QmlScreenHost::makeView(std::string_view name, std::shared_ptr<ViewModel> model,
                                                     Size size) {
  const auto file = folder_ / (std::string(name) + ".qml");
  std::error_code ec;
  // A name with a slash is refused, so only files directly in the folder load; the error_code
  // overload returns false rather than throwing.
  if (!model || name.empty() || name.find('/') != std::string_view::npos ||
      !std::filesystem::is_regular_file(file, ec)) {
    SystemLog::notice("no screen named \"" + std::string(name) + "\" in " + folder_.string());
    return nullptr;
  }
  // The types are registered before the engine is made, and the Theme is set at creation only when
  // animations were already switched off.
  if (!engine_) {
    KeyChordField::registerQmlType();
    PopUpMenu::registerQmlType();
    engine_ = std::make_shared<QQmlEngine>();
    if (!animationsEnabled_) applyTheme();
  }

  auto adaptor = std::make_unique<QmlViewModel>(*model);
  auto context = std::make_unique<QQmlContext>(engine_->rootContext());
  context->setContextProperty(QStringLiteral("model"), adaptor.get());
  QQmlComponent component(engine_.get(), QUrl::fromLocalFile(QString::fromStdString(file.string())));
  QObject* root = component.create(context.get());
  auto* item = qobject_cast<QQuickItem*>(root);
  if (item == nullptr) {
    SystemLog::notice("the screen \"" + std::string(name) +
                      "\" did not load: " + component.errorString().toStdString());
    // A root that is not a QQuickItem is deleted here; the adaptor and the context are freed on
    // return.
    delete root;
    return nullptr;
  }
  // The screen takes a share of the engine, so the engine lives as long as any screen does.
  auto view = std::dynamic_pointer_cast<DesktopView>(windows_.makeView({0, 0, size.width, size.height}));
  view->setNativeContent(std::make_shared<QmlScreenView>(engine_, std::move(model), std::move(adaptor),
                                                         std::move(context), item));
  return view;
}

QmlScreenView* QmlScreenHost::screenOf(const ViewRef& view) {
  auto* desktop = dynamic_cast<DesktopView*>(view.get());
  return desktop != nullptr ? dynamic_cast<QmlScreenView*>(desktop->nativeContent()) : nullptr;
}

}  // namespace orvane::platform::desktop

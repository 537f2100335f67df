#include "Platform/Desktop/Quick/QmlScreens.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqml.h>

#include <mutex>

#include "Platform/Desktop/Quick/GradientText.h"
#include "Platform/Desktop/Quick/KeyChordField.h"
#include "Platform/Desktop/Quick/PopUpMenu.h"
#include "Platform/Desktop/Quick/QmlScreenView.h"
#include "Platform/Desktop/Quick/QmlViewModel.h"
#include "Platform/Desktop/Quick/RoundedClipImage.h"

namespace orvane::platform::desktop {

namespace {

QUrl folderUrl(const std::filesystem::path& folder) {
  return QUrl::fromLocalFile(QString::fromStdString(folder.string()) + QLatin1Char('/'));
}

}  // namespace

QmlScreens::QmlScreens() {
  // Every screen draws with QPainter: no OpenGL stack, no rasteriser threads. Qt Quick reads
  // this once, at its first window.
  if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  registerTypes();
}

QmlScreens::~QmlScreens() = default;

void QmlScreens::registerTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    qmlRegisterType<KeyChordField>("Orvane.Desktop", 1, 0, "KeyChordField");
    qmlRegisterType<GradientText>("Orvane.Desktop", 1, 0, "GradientText");
    qmlRegisterType<RoundedClipImage>("Orvane.Desktop", 1, 0, "RoundedClipImage");
    qmlRegisterType<PopUpMenu>("Orvane.Desktop", 1, 0, "PopUpMenu");
  });
}

void QmlScreens::setPopUpListShower(PopUpListShower shower) {
  PopUpMenu::setShower(std::move(shower));
}

void QmlScreens::setAnimationsEnabled(bool enabled) {
  animationsEnabled_ = enabled;
  if (auto engine = engine_.lock()) applyTheme(*engine);
}

void QmlScreens::applyTheme(QQmlEngine& engine) const {
  if (themeFolder_.empty() || !std::filesystem::exists(themeFolder_ / "Theme.qml")) return;
  // The folder's Theme singleton, reached as any screen of the folder reaches it.
  QQmlComponent probe(&engine);
  const QUrl folder = folderUrl(themeFolder_);
  probe.setData("import QtQuick\nimport \"" + folder.toString().toUtf8() +
                    "\"\nQtObject { property QtObject theme: Theme }",
                folder.resolved(QUrl(QStringLiteral("ThemeProbe.qml"))));
  std::unique_ptr<QObject> holder(probe.create());
  if (!holder) return;
  if (auto* theme = holder->property("theme").value<QObject*>())
    theme->setProperty("animationsEnabled", animationsEnabled_);
}

std::shared_ptr<QQmlEngine> QmlScreens::engine(const std::filesystem::path& folder) {
  if (auto engine = engine_.lock()) return engine;
  auto engine = std::shared_ptr<QQmlEngine>(new QQmlEngine, [engineGone = engineGone_](QQmlEngine* gone) {
    delete gone;
    // After the rest of this turn's releases (the windows around the screens).
    if (*engineGone && QCoreApplication::instance() != nullptr)
      QTimer::singleShot(0, QCoreApplication::instance(), *engineGone);
  });
  // Modules come from Qt's own: its QML folder and the modules built into its libraries; not
  // from the program's folder, the working directory or $QML_IMPORT_PATH, where a qmldir could
  // name a native plugin. (The screens import their own folder by its path, never as a module:
  // Qt 6.4 resolves the types of a folder imported that way wrongly when it is also an import
  // path.)
  const QString qtModules = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
  QStringList imports;
  for (const QString& path : engine->importPathList()) {
    if (path == qtModules || path.startsWith(QLatin1String("qrc:"))) imports.append(path);
  }
  engine->setImportPathList(imports);
  engine_ = engine;
  themeFolder_ = folder;
  if (!animationsEnabled_) applyTheme(*engine);
  return engine;
}

std::unique_ptr<NativeContent> QmlScreens::makeScreen(const std::filesystem::path& file, ViewModel& model,
                                                      std::string& error) {
  auto engine = this->engine(file.parent_path());
  auto adaptor = std::make_unique<QmlViewModel>(model);
  auto context = std::make_unique<QQmlContext>(engine->rootContext());
  context->setContextProperty(QStringLiteral("model"), adaptor.get());
  QQmlComponent component(engine.get(), QUrl::fromLocalFile(QString::fromStdString(file.string())));
  QObject* root = component.create(context.get());
  auto* item = qobject_cast<QQuickItem*>(root);
  if (item == nullptr) {
    error = component.isError() ? component.errorString().toStdString() : "its root is not an Item";
    delete root;
    return nullptr;
  }
  return std::make_unique<QmlScreenView>(std::move(engine), QString::fromStdString(file.stem().string()), model,
                                         std::move(adaptor), std::move(context), item);
}

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/QmlScreenHost.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include <algorithm>

#include "Platform/Desktop/QmlViewModel.h"
#include "Platform/Desktop/SystemLog.h"

namespace orvane::platform::desktop {

struct QmlScreenHost::Screen {
  std::unique_ptr<QmlViewModel> adaptor;
  std::unique_ptr<QQmlContext> context;
  QPointer<QQuickWindow> window;
};

QmlScreenHost::QmlScreenHost(std::filesystem::path qmlFolder) : folder_(std::move(qmlFolder)) {}

QmlScreenHost::~QmlScreenHost() {
  for (auto& screen : screens_) delete screen->window.data();
  screens_.clear();
}

QQuickWindow* QmlScreenHost::open(std::string_view name, ViewModel& model) {
  const auto file = folder_ / (std::string(name) + ".qml");
  std::error_code ec;
  if (name.empty() || name.find('/') != std::string_view::npos || !std::filesystem::is_regular_file(file, ec)) {
    SystemLog::notice("no screen named \"" + std::string(name) + "\" in " + folder_.string());
    return nullptr;
  }
  if (!engine_) engine_ = std::make_unique<QQmlEngine>();
  // Screens closed since the last opening go now.
  std::erase_if(screens_, [](const auto& s) { return s->window.isNull(); });

  auto screen = std::make_unique<Screen>();
  screen->adaptor = std::make_unique<QmlViewModel>(model);
  screen->context = std::make_unique<QQmlContext>(engine_->rootContext());
  screen->context->setContextProperty(QStringLiteral("model"), screen->adaptor.get());
  QQmlComponent component(engine_.get(), QUrl::fromLocalFile(QString::fromStdString(file.string())));
  QObject* root = component.create(screen->context.get());
  auto* window = qobject_cast<QQuickWindow*>(root);
  if (window == nullptr) {
    SystemLog::notice("the screen \"" + std::string(name) + "\" did not load: " + component.errorString().toStdString());
    delete root;
    return nullptr;
  }
  // A closed screen is gone for good; the next opening builds a fresh one.
  QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
    if (!visible) window->deleteLater();
  });
  screen->window = window;
  screens_.push_back(std::move(screen));
  window->show();
  return window;
}

std::vector<QQuickWindow*> QmlScreenHost::windows() const {
  std::vector<QQuickWindow*> out;
  for (const auto& screen : screens_) {
    if (!screen->window.isNull()) out.push_back(screen->window.data());
  }
  return out;
}

}  // namespace orvane::platform::desktop

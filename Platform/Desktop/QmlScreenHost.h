#pragma once

#include <QPointer>
#include <QQuickWindow>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ViewModel.h"

class QQmlEngine;

namespace orvane::platform::desktop {

class QmlViewModel;

// Shows the screens: each is a QML file of the screens' folder whose root is a Window, bound to
// its view model as the context property "model". The QML engine is made when the first screen
// opens, not at start, so a session that never opens one never pays for it.
class QmlScreenHost {
 public:
  explicit QmlScreenHost(std::filesystem::path qmlFolder);
  ~QmlScreenHost();
  QmlScreenHost(const QmlScreenHost&) = delete;
  QmlScreenHost& operator=(const QmlScreenHost&) = delete;

  // Opens "<name>.qml" bound to the model (which must outlive the window); null when the file
  // is missing or does not load (the errors go to the system log). Closing the window ends it.
  QQuickWindow* open(std::string_view name, ViewModel& model);
  bool hasEngine() const { return engine_ != nullptr; }
  // Screens open now.
  std::vector<QQuickWindow*> windows() const;

 private:
  struct Screen;

  std::filesystem::path folder_;
  std::unique_ptr<QQmlEngine> engine_;
  std::vector<std::unique_ptr<Screen>> screens_;
};

}  // namespace orvane::platform::desktop

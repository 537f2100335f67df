#include "Platform/Desktop/Ui/QmlScreenHost.h"

#include <QPluginLoader>

#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Ui/PopUpList.h"
#include "Platform/Desktop/Linux/ProcessMemory.h"
#include "Platform/Desktop/Ui/QmlScreenContent.h"
#include "Platform/Desktop/Ui/QuickScreens.h"
#include "Platform/Desktop/Linux/SystemLog.h"
#include "Platform/Host/LinuxSystemInfo.h"
#include "Platform/Host/TrustedFiles.h"

namespace orvane::platform::desktop {

QmlScreenHost::QmlScreenHost(DesktopWindows& windows, std::filesystem::path qmlFolder, QuickLoader quick)
    : windows_(windows), folder_(std::move(qmlFolder)), loader_(std::move(quick)) {}

QmlScreenHost::~QmlScreenHost() {
  *self_ = nullptr;
}

QuickScreens* QmlScreenHost::quick() {
  if (!quick_ && loader_) {
    before_ = ProcessMemory::loadedObjects();
    std::string error;
    quick_ = loader_(error);
    if (!quick_) {
      SystemLog::noticeOnce("qt-quick", "the screens cannot be shown: " + error);
      loader_ = nullptr;
      return nullptr;
    }
    quick_->setAnimationsEnabled(animationsEnabled_);
    quick_->setPopUpListShower(showPopUpList);
    quick_->setEngineGoneHandler([self = std::weak_ptr<QmlScreenHost*>(self_)] {
      const auto host = self.lock();
      if (!host || *host == nullptr) return;
      ProcessMemory::giveBack((*host)->before_);
      ++(*host)->givenBack_;
    });
  }
  return quick_.get();
}

bool QmlScreenHost::hasEngine() const {
  return quick_ && quick_->hasEngine();
}

void QmlScreenHost::setAnimationsEnabled(bool enabled) {
  animationsEnabled_ = enabled;
  if (quick_) quick_->setAnimationsEnabled(enabled);
}

std::shared_ptr<DesktopView> QmlScreenHost::makeView(std::string_view name, std::shared_ptr<ViewModel> model,
                                                     Size size) {
  const auto file = folder_ / (std::string(name) + ".qml");
  std::error_code ec;
  if (!model || name.empty() || name.find('/') != std::string_view::npos ||
      !std::filesystem::is_regular_file(file, ec)) {
    SystemLog::notice("no screen named \"" + std::string(name) + "\" in " + folder_.string());
    return nullptr;
  }
  if (quick() == nullptr) return nullptr;
  // The screen itself is made when it is first needed: a settings window made with its four panes
  // makes only the one it shows.
  auto view = std::dynamic_pointer_cast<DesktopView>(windows_.makeView({0, 0, size.width, size.height}));
  view->setNativeContent(std::make_shared<QmlScreenContent>(quick_, file, std::move(model)));
  return view;
}

QmlScreenContent* QmlScreenHost::screenOf(const ViewRef& view) {
  auto* desktop = dynamic_cast<DesktopView*>(view.get());
  return desktop != nullptr ? dynamic_cast<QmlScreenContent*>(desktop->nativeContent()) : nullptr;
}

QmlScreenHost::QuickLoader QmlScreenHost::plugin(std::filesystem::path file) {
  return [file = std::move(file)](std::string& error) -> std::shared_ptr<QuickScreens> {
    // A relative name would be looked for in Qt's library paths.
    if (!file.is_absolute()) {
      error = "the Qt Quick side's place is unknown";
      return nullptr;
    }
    // Its code runs as the loader opens it, before any check of what it is: only a file nobody
    // else can have put there or changed, loaded by its real path.
    const auto trusted = host::TrustedFiles::forThisProgram().check(file);
    if (!trusted) {
      error = "the Qt Quick side in \"" + file.string() + "\" is not used: " + trusted.problem;
      return nullptr;
    }
    QPluginLoader loader(QString::fromStdString(trusted.path.string()));
    // Qt Quick keeps process-wide state (registered types, its render loop): never unloaded.
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    QObject* instance = loader.instance();
    auto* screens = qobject_cast<QuickScreens*>(instance);
    if (screens == nullptr) {
      error = instance == nullptr ? loader.errorString().toStdString()
                                  : file.string() + " is not the screens' Qt Quick side";
      return nullptr;
    }
    // The plugin's own instance, which lives as long as the process.
    return std::shared_ptr<QuickScreens>(screens, [](QuickScreens*) {});
  };
}

std::filesystem::path QmlScreenHost::defaultPlugin() {
  // Never relative to the working directory: without the program's own place there is none.
  const auto program = host::FileBundle::currentProgram();
  if (!program) return {};
  return (program->parent_path() / ORVANE_QUICK_PLUGIN).lexically_normal();
}

}  // namespace orvane::platform::desktop

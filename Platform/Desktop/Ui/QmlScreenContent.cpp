#include "Platform/Desktop/Ui/QmlScreenContent.h"

#include <QObject>
#include <QTimer>

#include "Platform/Desktop/Ui/QuickScreens.h"
#include "Platform/Desktop/Linux/SystemLog.h"
#include "Platform/Host/TrustedFiles.h"

namespace orvane::platform::desktop {

QmlScreenContent::QmlScreenContent(std::shared_ptr<QuickScreens> quick, std::filesystem::path file,
                                   std::shared_ptr<ViewModel> model)
    : quick_(std::move(quick)), file_(std::move(file)), model_(std::move(model)), releaser_(std::make_unique<QObject>()) {}

QmlScreenContent::~QmlScreenContent() {
  // What was built goes before the model it binds.
  built_.reset();
}

NativeContent* QmlScreenContent::built() const {
  if (built_) return built_.get();
  // The QML runs with the user's rights, and it is read again each time the screen is made:
  // its folder is checked again each time too (the program may have started long ago), and
  // the screen is read by its real path.
  const auto folder = host::TrustedFiles::forThisProgram().check(file_.parent_path());
  if (!folder) {
    SystemLog::notice("the screen \"" + file_.stem().string() + "\" did not load: the screens in \"" +
                      file_.parent_path().string() + "\" are not used: " + folder.problem);
    return nullptr;
  }
  std::string error;
  built_ = quick_->makeScreen(folder.path / file_.filename(), *model_, error);
  if (!built_) {
    SystemLog::notice("the screen \"" + file_.stem().string() + "\" did not load: " + error);
    return nullptr;
  }
  built_->setSizeRequestHandler(sizeRequest_);
  built_->setBackgroundPressHandler(backgroundPress_);
  if (surface_) {
    built_->place(surface_, area_, background_);
  } else {
    releaseUnlessPlacedSoon();
  }
  return built_.get();
}

void QmlScreenContent::releaseUnlessPlacedSoon() const {
  if (releasePending_) return;
  releasePending_ = true;
  // Never at once: the screen may be inside one of its own clicks (a button that closed its
  // window).
  QTimer::singleShot(0, releaser_.get(), [this] {
    releasePending_ = false;
    if (!surface_) built_.reset();
  });
}

void QmlScreenContent::place(QWindow* surface, const QRect& area, const QColor& background) {
  surface_ = surface;
  area_ = area;
  background_ = background;
  if (surface == nullptr) {
    if (built_) {
      built_->place(nullptr, {}, {});
      releaseUnlessPlacedSoon();
    }
    return;
  }
  if (built_) {
    built_->place(surface, area, background);
  } else {
    built();  // placed as it is made
  }
}

void QmlScreenContent::layout() {
  if (NativeContent* content = built()) content->layout();
}

Size QmlScreenContent::fittingSize() const {
  const NativeContent* content = built();
  return content != nullptr ? content->fittingSize() : Size{0, 0};
}

void QmlScreenContent::setSizeRequestHandler(std::function<void(Size)> handler) {
  sizeRequest_ = std::move(handler);
  if (built_) built_->setSizeRequestHandler(sizeRequest_);
}

void QmlScreenContent::setBackgroundPressHandler(std::function<void()> handler) {
  backgroundPress_ = std::move(handler);
  if (built_) built_->setBackgroundPressHandler(backgroundPress_);
}

void QmlScreenContent::render(QPainter& painter, const QRectF& area) {
  if (NativeContent* content = built()) content->render(painter, area);
}

}  // namespace orvane::platform::desktop

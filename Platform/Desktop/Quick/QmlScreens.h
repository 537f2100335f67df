#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Desktop/Ui/QuickScreens.h"

class QQmlEngine;

namespace orvane::platform::desktop {

// The Qt Quick side: screens drawn by Qt Quick's software renderer (chosen for the whole process
// when this is made, before any Qt Quick window), the types of "import Orvane.Desktop" registered
// once per process, and one QML engine that the living screens share. The engine is made with
// the first screen and destroyed with the last (its threads and caches go with it).
class QmlScreens final : public QuickScreens {
 public:
  QmlScreens();
  ~QmlScreens() override;
  QmlScreens(const QmlScreens&) = delete;
  QmlScreens& operator=(const QmlScreens&) = delete;

  std::unique_ptr<NativeContent> makeScreen(const std::filesystem::path& file, ViewModel& model,
                                            std::string& error) override;
  bool hasEngine() const override { return !engine_.expired(); }
  void setAnimationsEnabled(bool enabled) override;
  void setEngineGoneHandler(std::function<void()> handler) override { *engineGone_ = std::move(handler); }
  void setPopUpListShower(PopUpListShower shower) override;

  // "Orvane.Desktop" 1.0 (the shortcut recorder's key catcher, gradient text, the picture clipped
  // to a rounded window, the pop-up buttons' lists), once per process.
  static void registerTypes();

 private:
  // The engine there is, or a new one whose screens' Theme lives in `folder`. Its modules are
  // Qt's own alone.
  std::shared_ptr<QQmlEngine> engine(const std::filesystem::path& folder);
  void applyTheme(QQmlEngine& engine) const;

  std::weak_ptr<QQmlEngine> engine_;
  std::filesystem::path themeFolder_;
  bool animationsEnabled_ = true;
  // Shared with the engine's deleter, which may run after this is gone.
  std::shared_ptr<std::function<void()>> engineGone_ = std::make_shared<std::function<void()>>();
};

}  // namespace orvane::platform::desktop

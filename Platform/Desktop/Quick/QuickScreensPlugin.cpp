// The Qt Quick side as the Qt plugin the program loads with its first screen.
#include <QObject>
#include <QtPlugin>

#include "Platform/Desktop/Ui/NativeContent.h"
#include "Platform/Desktop/Quick/QmlScreens.h"

namespace orvane::platform::desktop {

// A Qt plugin object that implements QuickScreens by forwarding every call to the QmlScreens it
// owns; the metadata IID and Q_INTERFACES let the plugin loader cast the loaded instance to
// QuickScreens.
class QuickScreensPlugin final : public QObject, public QuickScreens {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID ORVANE_QUICK_SCREENS_IID)
  Q_INTERFACES(orvane::platform::desktop::QuickScreens)

 public:
  std::unique_ptr<NativeContent> makeScreen(const std::filesystem::path& file, ViewModel& model,
                                            std::string& error) override {
    // The result and the error text come straight from QmlScreens; the plugin adds no checks of
    // its own.
    return screens_.makeScreen(file, model, error);
  }
  bool hasEngine() const override { return screens_.hasEngine(); }
  void setAnimationsEnabled(bool enabled) override { screens_.setAnimationsEnabled(enabled); }
  void setEngineGoneHandler(std::function<void()> handler) override {
    screens_.setEngineGoneHandler(std::move(handler));
  }
  void setPopUpListShower(PopUpListShower shower) override { screens_.setPopUpListShower(std::move(shower)); }

 private:
  // Every forwarded call reaches this one member, so settings given through the setters apply to
  // the same QmlScreens that later makes screens.
  QmlScreens screens_;
};

}  // namespace orvane::platform::desktop

#include "QuickScreensPlugin.moc"

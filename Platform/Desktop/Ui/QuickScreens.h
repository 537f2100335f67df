#pragma once

#include <QObject>
#include <QRectF>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Platform/ViewModel.h"

namespace orvane::platform::desktop {

class NativeContent;

// The Qt Quick side of the screens: the QML engine and the screens it makes, each in a Qt Quick
// window of its own drawn by Qt Quick's software renderer. The program keeps it in a module
// loaded with the first screen (Platform/Desktop/Quick), so that a session that opens no screen
// never maps Qt Quick and QML. Main thread only.
class QuickScreens {
 public:
  // Shows a pop-up button's list as a desktop menu over `place` (global coordinates) and returns
  // the index chosen, or -1 (the menus are the desktop side's: Qt Widgets).
  using PopUpListShower = std::function<int(const QStringList& items, int current, const QRectF& place)>;

  virtual ~QuickScreens() = default;

  // The screen of the QML file (its root an Item) bound to the model as the context property
  // "model"; the model must outlive it. Null when the file does not load, with the reason in
  // `error`. The first screen makes the QML engine; when the last one goes, the engine goes
  // with it and the memory they held is given back to the system.
  virtual std::unique_ptr<NativeContent> makeScreen(const std::filesystem::path& file, ViewModel& model,
                                                    std::string& error) = 0;
  // Whether a QML engine exists now (some screen lives).
  virtual bool hasEngine() const = 0;
  // The Theme's animation switch (off for pictures taken in a settled state), for the engine
  // there is and every later one.
  virtual void setAnimationsEnabled(bool enabled) = 0;
  // Called at the turn of the event loop after the last screen and the engine went (what they
  // freed can then be handed back to the system).
  virtual void setEngineGoneHandler(std::function<void()> handler) = 0;
  // What opens the pop-up buttons' lists, for every screen.
  virtual void setPopUpListShower(PopUpListShower shower) = 0;
};

}  // namespace orvane::platform::desktop

#define ORVANE_QUICK_SCREENS_IID "com.quillmoss.orvane.QuickScreens/2"
Q_DECLARE_INTERFACE(orvane::platform::desktop::QuickScreens, ORVANE_QUICK_SCREENS_IID)

#pragma once

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Displays.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

class QObject;
class QScreen;

namespace orvane::platform::desktop {

class XDisplayHandle;
struct RandrOutput;

// One QScreen as a platform screen. Its display id is the RandR output's id. Linux has no
// extended dynamic range to report: current and potential EDR are 1.0. After its screen is gone
// the handle answers with the values it had then.
class DesktopScreen final : public Screen {
 public:
  DesktopScreen(QScreen* screen, std::optional<DisplayId> id, bool builtin);

  std::optional<DisplayId> displayId() const override { return id_; }
  std::string localizedName() const override;
  Rect frame() const override;
  Rect visibleFrame() const override;
  double backingScaleFactor() const override;
  std::int64_t depth() const override;
  std::int64_t maximumFramesPerSecond() const override;
  double maximumRefreshInterval() const override;
  std::optional<Size> deviceSize() const override;
  double edrCurrent() const override { return 1.0; }
  double edrPotential() const override { return 1.0; }
  double edrReference() const override { return 0.0; }
  std::optional<std::string> colorSpaceName() const override { return "sRGB IEC61966-2.1"; }
  std::optional<std::string> cgColorSpaceName() const override { return "kCGColorSpaceSRGB"; }

  bool isBuiltin() const { return builtin_; }
  // Null once the screen is gone.
  QScreen* qscreen() const;
  bool isConnected() const { return connected_; }

 private:
  friend class DesktopScreens;
  struct Values {
    std::string name;
    Rect frame;
    Rect visibleFrame;
    double scale = 1;
    std::int64_t depth = 520;
    double refreshRate = 60;
  };
  Values values() const;
  void setOutput(std::optional<DisplayId> id, bool builtin);
  void disconnect();

  QPointer<QScreen> screen_;
  std::optional<DisplayId> id_;
  bool builtin_ = false;
  bool connected_ = true;
  Values frozen_;
};

// The screens Qt knows, the primary first. A change of the arrangement (a screen added,
// removed, moved, resized, rescaled, its refresh rate) reaches observers once, however many
// pieces the system reported it in.
class DesktopScreens final : public Screens {
 public:
  // How long a burst of screen changes may last and still be reported as one.
  static constexpr Ticks kSettleTime = std::chrono::milliseconds(100);

  DesktopScreens(MainLoop& main, XDisplayHandle& x);
  ~DesktopScreens() override;
  DesktopScreens(const DesktopScreens&) = delete;
  DesktopScreens& operator=(const DesktopScreens&) = delete;

  std::vector<ScreenRef> screens() const override;
  // The primary screen (where the desktop's panel lives); null without screens.
  ScreenRef mainScreen() const override;
  Observation observeScreenParameters(std::function<void(const ScreenParametersChange&)> handler) override;

  // The handle of a Qt screen; null for one this service does not know.
  std::shared_ptr<DesktopScreen> screenFor(const QScreen* screen) const;
  // The connected screen with this display id.
  std::shared_ptr<DesktopScreen> screenWithId(DisplayId id) const;

 private:
  void sync();
  void watch(QScreen* screen);
  void scheduleChange();

  MainLoop& main_;
  XDisplayHandle& x_;
  std::unique_ptr<QObject> context_;
  std::vector<std::shared_ptr<DesktopScreen>> screens_;
  ObserverList<ScreenParametersChange> observers_;
  bool pending_ = false;
  Lifetime lifetime_;
};

}  // namespace orvane::platform::desktop

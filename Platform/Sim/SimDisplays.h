#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Displays.h"
#include "Platform/Geometry.h"
#include "Platform/Lifetime.h"
#include "Platform/Observation.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

using platform::DisplayId;
using platform::Rect;
using platform::Size;
using platform::TransferTables;
using platform::TransferStatus;

// A result code of the Mac's display services, as a failing display reports it (0: success).
using CGError = std::int32_t;

// How a display's current EDR value answers extended-range content. When the first requester
// appears at T (see SimDisplays), the value is 1.0 until T + riseDelay and `target` after it
// (capped at the potential), or, with a script, the value of the last step whose time since T
// has passed (1.0 before the first step; no cap). When the last requester goes, the value
// drops to 1.0 after fallDelay.
struct EdrResponse {
  Ticks riseDelay = std::chrono::milliseconds(500);
  double target = 3.2;
  std::vector<std::pair<Ticks, double>> script{};
  Ticks fallDelay{0};
  // A player layer counts as a requester only once its player reports ready to play.
  bool videoNeedsReadyStatus = false;
};

// A display as a test describes it. The factories give the usual kinds; set edrPotential for
// the rest (5.0 for a panel on a 500-nits profile, 2.0 or 2.5 for weak HDR monitors).
struct ScreenSpec {
  std::optional<DisplayId> displayId{};  // nullopt: the screen has no "NSScreenNumber"
  std::string name = "Display";
  Rect frame{0, 0, 1920, 1080};
  std::optional<Rect> visibleFrame{};  // default: the frame
  double scale = 2.0;
  std::int64_t depth = 520;  // 24-bit RGB
  std::int64_t maximumFramesPerSecond = 60;
  double maximumRefreshInterval = 1.0 / 24.0;
  std::optional<Size> deviceSize{};  // default: the frame's size
  bool deviceSizeMissing = false;    // the device description has no NSDeviceSize
  double edrPotential = 1.0;
  double edrReference = 0.0;
  std::optional<std::string> colorSpaceName = "Color LCD";
  std::optional<std::string> cgColorSpaceName = "kCGColorSpaceDisplayP3";
  bool builtin = false;
  Size physicalSizeMM{0, 0};
  std::optional<platform::DisplayMode> mode{};  // default: frame x scale at the maximum rate
  bool modeMissing = false;                     // the display reports no mode
  bool brightnessSupported = true;
  float brightness = 0.8f;
  // The colour profile's tables; default: an identity ramp of 256 samples (0...1).
  std::optional<TransferTables> profile{};
  EdrResponse edr{};

  // "Built-in Retina Display", id 1, (0, 0, 1512, 982), potential 16, built in.
  static ScreenSpec builtInXdr(DisplayId id = 1, Rect frame = {0, 0, 1512, 982});
  // "Pro Display XDR", potential 10.
  static ScreenSpec proDisplayXdr(DisplayId id = 3, Rect frame = {1512, 0, 3008, 1692});
  // "Studio Display XDR", potential 10.
  static ScreenSpec studioDisplayXdr(DisplayId id, Rect frame);
  // A standard-range monitor: potential 1, no brightness control.
  static ScreenSpec ordinary(DisplayId id, std::string name, Rect frame);
};

// An identity ramp of n samples: i / (n - 1) (a single sample reads 1.0).
TransferTables identityTables(std::size_t n);
// Every sample of `tables` times the factor.
TransferTables scaledTables(const TransferTables& tables, float factor);

class SimDisplays;

// One connected display. The handle stays readable after the display is removed: it then
// answers with its values at removal, EDR current included. Reconnecting a display gives a new
// handle. The test controls below act at once; arrangement changes go through SimDisplays.
class SimScreen final : public platform::Screen {
 public:
  SimScreen(SimDisplays* model, ScreenSpec spec);

  // platform::Screen
  std::optional<DisplayId> displayId() const override { return spec_.displayId; }
  std::string localizedName() const override { return spec_.name; }
  Rect frame() const override { return spec_.frame; }
  Rect visibleFrame() const override { return spec_.visibleFrame.value_or(spec_.frame); }
  double backingScaleFactor() const override { return spec_.scale; }
  std::int64_t depth() const override { return spec_.depth; }
  std::int64_t maximumFramesPerSecond() const override { return spec_.maximumFramesPerSecond; }
  double maximumRefreshInterval() const override { return spec_.maximumRefreshInterval; }
  std::optional<Size> deviceSize() const override;
  double edrCurrent() const override;
  double edrPotential() const override { return spec_.edrPotential; }
  double edrReference() const override { return spec_.edrReference; }
  std::optional<std::string> colorSpaceName() const override { return spec_.colorSpaceName; }
  std::optional<std::string> cgColorSpaceName() const override { return spec_.cgColorSpaceName; }

  const ScreenSpec& spec() const { return spec_; }
  bool isConnected() const { return connected_; }
  // Whether a live requester holds the display's EDR up now.
  bool hasEdrRequester() const { return requesterSince_.has_value(); }

  // EDR
  // Overrides the computed value (another HDR application, the system dropping headroom);
  // nullopt returns to the model.
  void forceEdr(std::optional<double> value) {
    forced_ = value;
    ramp_.reset();
  }
  // Moves the value in a straight line from what it reads now to `value` over the duration,
  // then holds it there, as forceEdr does (a duration of 0 is forceEdr).
  void rampEdr(double value, Ticks duration);
  void setEdrResponse(EdrResponse response) { spec_.edr = std::move(response); }
  void setEdrPotential(double potential) { spec_.edrPotential = potential; }
  void setEdrReference(double reference) { spec_.edrReference = reference; }

  // Gamma
  const TransferTables& profileTables() const { return profile_; }
  const TransferTables& currentTables() const { return current_; }
  // The colour profile's tables (what a restore puts back); the current tables stay.
  void setProfile(TransferTables tables) { profile_ = std::move(tables); }
  // Replaces the current tables behind the application's back.
  void replaceCurrent(TransferTables tables) { current_ = std::move(tables); }
  // Every getTransfer / setTransfer fails with this code (0: back to normal).
  void setGammaGetError(CGError code) { getError_ = code; }
  void setGammaSetError(CGError code) { setError_ = code; }
  // restoreColorSyncSettings leaves this display alone...
  void setRestoreRefused(bool refused) { restoreRefused_ = refused; }
  // ...or puts its profile back only after the delay (0: at once).
  void setRestoreDelay(Ticks delay) { restoreDelay_ = delay; }

  // Brightness
  float brightnessLevel() const { return spec_.brightness; }
  // The user (or the system) changed the brightness; nothing is traced.
  void setBrightnessLevel(float level) { spec_.brightness = level; }
  void setBrightnessSupported(bool supported) { spec_.brightnessSupported = supported; }

  // Other facts
  void setBuiltin(bool builtin) { spec_.builtin = builtin; }
  void setPhysicalSize(Size mm) { spec_.physicalSizeMM = mm; }
  void setMode(std::optional<platform::DisplayMode> mode);
  void setVisibleFrame(std::optional<Rect> visible) { spec_.visibleFrame = visible; }

 private:
  friend class SimDisplays;

  double responseAt(Ticks sinceFirstRequester) const;
  double computeEdr(Ticks now) const;
  void updateRequester(bool live, Ticks now);
  void disconnect(Ticks now);

  SimDisplays* model_;
  ScreenSpec spec_;
  bool connected_ = true;
  double frozenEdr_ = 1.0;
  std::optional<double> forced_;
  struct EdrRamp {
    double from = 1.0;
    Ticks start{0};
    Ticks duration{0};
  };
  std::optional<EdrRamp> ramp_;  // while set, forced_ holds where it ends
  std::optional<Ticks> requesterSince_;
  std::optional<Ticks> goneAt_;
  Ticks goneSince_{0};  // requesterSince_ of the run that ended at goneAt_
  double valueAtGone_ = 1.0;

  TransferTables profile_;
  TransferTables current_;
  CGError getError_ = 0;
  CGError setError_ = 0;
  bool restoreRefused_ = false;
  Ticks restoreDelay_{0};
};

using SimScreenRef = std::shared_ptr<SimScreen>;

struct GammaWrite {
  DisplayId id = 0;
  TransferTables tables{};  // the samples as written, unclamped
  TransferStatus result{};
  Ticks at{0};
};

struct BrightnessWrite {
  DisplayId id = 0;
  float level = 0;
  bool applied = false;  // false: unknown id or no brightness control
};

// The simulated displays: the screen list, Core Graphics display services (transfer tables,
// colour-settings restore), the brightness control and the EDR model.
//
// EDR requesters: a window that is visible (ordered front, not closed), whose frame overlaps the
// display, and whose view tree holds a GPU layer view with wantsExtendedDynamicRangeContent that
// has presented a clear with a component above 1.0, or a player layer (see EdrResponse). The
// window system reports changes through refreshEdr(); values then follow virtual time without
// polling.
class SimDisplays final : public platform::Screens,
                          public platform::DisplayConfig,
                          public platform::BrightnessControl {
 public:
  // `loop` and `clock` are the simulated Mac's virtual ones; the desktop's simulated displays
  // run the same model on the real main loop and clock.
  SimDisplays(platform::MainLoop& loop, platform::Clock& clock, SimTrace& trace);
  ~SimDisplays() override;
  SimDisplays(const SimDisplays&) = delete;
  SimDisplays& operator=(const SimDisplays&) = delete;

  // platform::Screens
  std::vector<platform::ScreenRef> screens() const override;
  platform::ScreenRef mainScreen() const override;
  platform::Observation observeScreenParameters(
      std::function<void(const platform::ScreenParametersChange&)> handler) override;

  // platform::DisplayConfig
  bool isBuiltin(DisplayId id) const override;
  Size physicalSize(DisplayId id) const override;
  std::optional<platform::DisplayMode> currentMode(DisplayId id) const override;
  TransferStatus getTransfer(DisplayId id, std::uint32_t capacity, std::span<float> red,
                             std::span<float> green, std::span<float> blue, std::uint32_t& sampleCount) override;
  TransferStatus setTransfer(DisplayId id, std::uint32_t count, std::span<const float> red,
                             std::span<const float> green, std::span<const float> blue) override;
  void restoreColorSyncSettings() override;

  // platform::BrightnessControl
  float getBrightness(DisplayId id) override;
  void setBrightness(DisplayId id, float level) override;

  // Arrangement. Every change is traced, re-evaluates EDR requesters and is reported to the
  // screen-parameters observers registered at that moment, one report per change (they run at
  // the next runReady/advance; one stopped before then is not called).
  SimScreenRef add(ScreenSpec spec, std::optional<std::size_t> index = std::nullopt);
  void remove(const SimScreenRef& screen);
  void remove(DisplayId id);
  void setFrame(const SimScreenRef& screen, Rect frame, std::optional<Rect> visibleFrame = std::nullopt);
  void setFrame(DisplayId id, Rect frame, std::optional<Rect> visibleFrame = std::nullopt);
  void moveTo(DisplayId id, platform::Point origin);
  void rename(DisplayId id, std::string name);
  void rename(const SimScreenRef& screen, std::string name);
  // Runs an arrangement change (or anything else) at a later virtual time.
  void after(Ticks delay, std::function<void(SimDisplays&)> change);

  // The main screen: by default the first screen; null = no main screen.
  void setMainScreen(const SimScreenRef& screen);
  void followFirstScreenAsMain();

  // The first connected screen with this id; null when there is none.
  SimScreenRef screen(DisplayId id) const;
  const std::vector<SimScreenRef>& connected() const { return screens_; }

  std::size_t screenParametersObserverCount() const { return parameterObservers_.size(); }

  // Histories, oldest first.
  const std::vector<GammaWrite>& gammaWrites() const { return gammaWrites_; }
  std::vector<GammaWrite> gammaWrites(DisplayId id) const;
  const std::vector<BrightnessWrite>& brightnessWrites() const { return brightnessWrites_; }
  int restoreCount() const { return restoreCount_; }
  // A long-running program keeps no histories.
  void setKeepsHistory(bool keeps) { keepsHistory_ = keeps; }

  // EDR requesters: the window system answers whether one is live on a screen...
  void setRequesterProbe(std::function<bool(const SimScreen&)> probe) { probe_ = std::move(probe); }
  // ...and calls this after every change that may start or end one.
  void refreshEdr();

  Ticks now() const { return clock_.monotonic(); }

 private:
  friend class SimScreen;
  void arrangementChanged(std::string traceEntry);
  static std::string idText(const SimScreen& s);

  platform::MainLoop& loop_;
  platform::Clock& clock_;
  SimTrace& trace_;
  std::vector<SimScreenRef> screens_;
  enum class MainMode { First, Chosen, None } mainMode_ = MainMode::First;
  std::weak_ptr<SimScreen> chosenMain_;
  std::function<bool(const SimScreen&)> probe_;
  platform::ObserverList<platform::ScreenParametersChange> parameterObservers_;
  std::vector<GammaWrite> gammaWrites_;
  std::vector<BrightnessWrite> brightnessWrites_;
  int restoreCount_ = 0;
  bool keepsHistory_ = true;
  platform::Lifetime lifetime_;
};

}  // namespace orvane::sim

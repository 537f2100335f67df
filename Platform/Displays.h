#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Observation.h"

namespace orvane::platform {

// One connected screen. A handle has identity (compare the pointers) and stays readable after
// its display is removed: it then answers with the values it had at removal. Every value is
// a live read; nothing is cached by callers.
class Screen {
 public:
  virtual ~Screen() = default;

  // "NSScreenNumber" of the device description; nullopt when missing or not a number.
  virtual std::optional<DisplayId> displayId() const = 0;
  virtual std::string localizedName() const = 0;
  virtual Rect frame() const = 0;
  virtual Rect visibleFrame() const = 0;
  virtual double backingScaleFactor() const = 0;
  // The raw value of the screen's window depth.
  virtual std::int64_t depth() const = 0;
  virtual std::int64_t maximumFramesPerSecond() const = 0;
  virtual double maximumRefreshInterval() const = 0;
  // NSDeviceSize of the device description (points); nullopt when missing.
  virtual std::optional<Size> deviceSize() const = 0;

  // Extended dynamic range: the current maximum colour component value (1.0 while no content
  // asks for extended range), the most the display could reach, and its reference value.
  virtual double edrCurrent() const = 0;
  virtual double edrPotential() const = 0;
  virtual double edrReference() const = 0;

  // The colour space's localized name and its Core Graphics name, when there is one.
  virtual std::optional<std::string> colorSpaceName() const = 0;
  virtual std::optional<std::string> cgColorSpaceName() const = 0;
};

using ScreenRef = std::shared_ptr<Screen>;

// The screens' arrangement or parameters changed: a screen came or went, moved, was resized,
// renamed or changed its mode. Carries nothing: observers re-read the screens.
struct ScreenParametersChange {};

class Screens {
 public:
  virtual ~Screens() = default;
  // The connected screens in the system's order (the primary first). Re-read at every use.
  virtual std::vector<ScreenRef> screens() const = 0;
  // The screen with the key window or the menu bar; may be null.
  virtual ScreenRef mainScreen() const = 0;
  // Arrangement and parameter changes. A backend whose system reports one change in several
  // pieces coalesces them as the system it stands for would.
  virtual Observation observeScreenParameters(std::function<void(const ScreenParametersChange&)> handler) = 0;
};

struct DisplayMode {
  std::int64_t pixelWidth = 0;
  std::int64_t pixelHeight = 0;
  double refreshRate = 0;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// Three transfer tables of equal length, values normally 0...1 (a boosted table goes above).
struct TransferTables {
  std::vector<float> red{};
  std::vector<float> green{};
  std::vector<float> blue{};

  std::size_t size() const { return red.size(); }
  friend bool operator==(const TransferTables&, const TransferTables&) = default;
};

// Why a transfer-table call failed, in this layer's own words.
enum class TransferFailure {
  unknownDisplay,     // no connected display has the id, or none whose tables can be reached
  unsupportedTables,  // too few samples, spans shorter than the count, or values the display cannot show
  refused,            // the system refused the call or could not complete it
};

// How a transfer-table call ended. A failure may carry the error number its system reported
// (the simulated Mac reports its display services' codes); 0 when the system gives none.
class TransferStatus {
 public:
  TransferStatus() = default;  // success
  static TransferStatus failed(TransferFailure failure, std::int32_t systemCode = 0) {
    TransferStatus status;
    status.failure_ = failure;
    status.systemCode_ = systemCode;
    return status;
  }

  bool ok() const { return !failure_.has_value(); }
  std::optional<TransferFailure> failure() const { return failure_; }
  std::int32_t systemCode() const { return systemCode_; }
  friend bool operator==(const TransferStatus&, const TransferStatus&) = default;

 private:
  std::optional<TransferFailure> failure_;
  std::int32_t systemCode_ = 0;
};

// Display services: facts of the connected displays and their transfer tables. Unknown ids: not
// built in, size (0, 0), no mode, and the transfer calls fail with `unknownDisplay`.
class DisplayConfig {
 public:
  virtual ~DisplayConfig() = default;

  virtual bool isBuiltin(DisplayId id) const = 0;
  // Physical size in millimetres; (0, 0) when unknown.
  virtual Size physicalSize(DisplayId id) const = 0;
  virtual std::optional<DisplayMode> currentMode(DisplayId id) const = 0;

  // Reads the current transfer tables into the first entries of the spans (each at least
  // `capacity` long) and reports how many samples it wrote. The count never exceeds the
  // capacity. On failure nothing is written and the count is 0.
  virtual TransferStatus getTransfer(DisplayId id, std::uint32_t capacity, std::span<float> red,
                              std::span<float> green, std::span<float> blue, std::uint32_t& sampleCount) = 0;
  // Writes `count` samples per channel (each span at least that long). Values above 1.0 are
  // kept as they are: the boost relies on it.
  virtual TransferStatus setTransfer(DisplayId id, std::uint32_t count, std::span<const float> red,
                              std::span<const float> green, std::span<const float> blue) = 0;
  // Puts every display back on its colour profile's tables.
  virtual void restoreColorSyncSettings() = 0;
};

// The displays' own brightness control. Reports no errors: a failed read is 0.0, a failed
// write does nothing (unknown id, id 0, a display without a brightness control).
class BrightnessControl {
 public:
  virtual ~BrightnessControl() = default;
  virtual float getBrightness(DisplayId id) = 0;
  virtual void setBrightness(DisplayId id, float level) = 0;
};

}  // namespace orvane::platform

/*
 * Answers questions about X11 displays. Their facts (built-in, physical size, mode) come from a
 * RandR output list read afresh on each call. Their transfer tables are read and written through
 * the gamma method's 16-bit ramps. Reading resamples a ramp down to the caller's float buffers.
 * Writing checks the float tables, interpolates them up to the ramp's own size, writes them, and
 * records in the ledger what the ramp held before and after. A restore, also run by the
 * destructor, writes back the pairs the ledger hands out, giving it a reader so it can compare
 * what each ramp holds now.
 */
#include "Platform/Desktop/DesktopDisplayConfig.h"

#include <algorithm>
#include <cmath>

#include "Platform/Desktop/X11/XDisplayHandle.h"

namespace orvane::platform::desktop {

namespace {

// Linear interpolation of `from` (n >= 1 samples spanning 0...1) at position t in 0...1.
template <class T>
double sampleAt(std::span<const T> from, double t) {
  // A single sample is a constant table and would have no neighbour to blend with.
  if (from.size() == 1) return static_cast<double>(from[0]);
  const double position = t * static_cast<double>(from.size() - 1);
  // The index is capped at size - 2 so that i + 1 stays in range at t = 1: with 4 samples, t = 1
  // gives position 3, i = min(3, 2) = 2, fraction 1, so the result is exactly from[3].
  const auto i = std::min(static_cast<std::size_t>(position), from.size() - 2);
  const double fraction = position - static_cast<double>(i);
  return static_cast<double>(from[i]) * (1 - fraction) + static_cast<double>(from[i + 1]) * fraction;
}

std::vector<std::uint16_t> toRamp(std::span<const float> table, std::size_t size) {
  std::vector<std::uint16_t> out(size);
  for (std::size_t i = 0; i < size; ++i) {
    const double t = size > 1 ? static_cast<double>(i) / static_cast<double>(size - 1) : 0.0;
    out[i] = static_cast<std::uint16_t>(std::lround(std::clamp(sampleAt(table, t), 0.0, 1.0) * 65535.0));
  }
  return out;
}

// Takes `count` evenly spaced samples of the 16-bit ramp as 0...1 floats; `out` must hold `count`
// values and the ramp must not be empty, which getTransfer checks before calling.
void fromRamp(const std::vector<std::uint16_t>& ramp, std::span<float> out, std::size_t count) {
  const std::span<const std::uint16_t> from(ramp);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
    out[i] = static_cast<float>(sampleAt(from, t) / 65535.0);
  }
}

// A NaN fails both comparisons, so it is refused like any other value outside 0...1.
bool inUnitRange(std::span<const float> table) {
  return std::all_of(table.begin(), table.end(), [](float v) { return v >= 0.0f && v <= 1.0f; });
}

}  // namespace

DesktopDisplayConfig::DesktopDisplayConfig(XDisplayHandle& x, std::unique_ptr<GammaMethod> gamma)
    : x_(x), gamma_(std::move(gamma)) {}

// The last way out: whatever ended the program, Orvane's ramps do not outlive it.
DesktopDisplayConfig::~DesktopDisplayConfig() {
  restoreColorSyncSettings();
}

std::optional<RandrOutput> DesktopDisplayConfig::output(DisplayId id) const {
  // Id 0 is never looked up and always reads as no output.
  if (id == 0) return std::nullopt;
  for (auto& o : readRandrOutputs(x_)) {
    if (o.id == id) return std::move(o);
  }
  return std::nullopt;
}

// Id 0 is refused before the gamma method is asked; otherwise the first of the method's outputs
// that names this display gives the ramp.
std::optional<std::uint32_t> DesktopDisplayConfig::rampOf(DisplayId id) {
  if (id == 0) return std::nullopt;
  for (const auto& o : gamma_->outputs()) {
    if (o.display == id) return o.ramp;
  }
  return std::nullopt;
}

bool DesktopDisplayConfig::isBuiltin(DisplayId id) const {
  const auto o = output(id);
  return o && o->builtin();
}

Size DesktopDisplayConfig::physicalSize(DisplayId id) const {
  const auto o = output(id);
  if (!o) return {};
  return {static_cast<double>(o->mmWidth), static_cast<double>(o->mmHeight)};
}

std::optional<DisplayMode> DesktopDisplayConfig::currentMode(DisplayId id) const {
  const auto o = output(id);
  // An output without a positive pixel width has no current mode to report.
  if (!o || o->pixelWidth <= 0) return std::nullopt;
  return DisplayMode{o->pixelWidth, o->pixelHeight, o->refreshRate};
}

TransferStatus DesktopDisplayConfig::getTransfer(DisplayId id, std::uint32_t capacity, std::span<float> red,
                                                 std::span<float> green, std::span<float> blue,
                                                 std::uint32_t& sampleCount) {
  // Zeroed first so that every failing return leaves the caller with no samples.
  sampleCount = 0;
  const auto ramp = rampOf(id);
  if (!ramp) return TransferStatus::failed(TransferFailure::unknownDisplay);
  const auto values = gamma_->read(*ramp);
  if (!values || values->size() == 0) return TransferStatus::failed(TransferFailure::refused);
  // The count is the smallest of capacity, the three buffers and the ramp. With capacity 256,
  // buffers of 1024 and a 1024-entry ramp, 256 samples are taken, the i-th at ramp position i *
  // 1023 / 255. A ramp smaller than the room is copied one to one.
  const std::size_t room = std::min<std::size_t>({capacity, red.size(), green.size(), blue.size()});
  const std::size_t count = std::min(room, values->size());
  // Reached when the capacity or any buffer is zero.
  if (count == 0) return TransferStatus::failed(TransferFailure::unsupportedTables);
  fromRamp(values->red, red, count);
  fromRamp(values->green, green, count);
  fromRamp(values->blue, blue, count);
  sampleCount = static_cast<std::uint32_t>(count);
  return {};
}

TransferStatus DesktopDisplayConfig::setTransfer(DisplayId id, std::uint32_t count, std::span<const float> red,
                                                 std::span<const float> green, std::span<const float> blue) {
  // Fewer than two samples cannot describe a curve; tables shorter than `count` are refused rather
  // than read past their end.
  if (count < 2 || red.size() < count || green.size() < count || blue.size() < count)
    return TransferStatus::failed(TransferFailure::unsupportedTables);
  // Samples past `count` are ignored, including by the range check below.
  red = red.first(count);
  green = green.first(count);
  blue = blue.first(count);
  // A ramp cannot go above full output; clamping would silently show something else.
  if (!inUnitRange(red) || !inUnitRange(green) || !inUnitRange(blue))
    return TransferStatus::failed(TransferFailure::unsupportedTables);
  const auto ramp = rampOf(id);
  if (!ramp) return TransferStatus::failed(TransferFailure::unknownDisplay);
  // The ramp as it was serves twice: its size sets how many values are written, and the ledger
  // keeps it to put back later.
  const auto before = gamma_->read(*ramp);
  if (!before) return TransferStatus::failed(TransferFailure::refused);
  const std::size_t size = before->size();
  GammaRamp values{toRamp(red, size), toRamp(green, size), toRamp(blue, size)};
  if (!gamma_->write(*ramp, values)) return TransferStatus::failed(TransferFailure::refused);
  // What the ramp holds now, as the method reports it: the later comparison must not trip over a
  // driver's rounding.
  const auto written = gamma_->read(*ramp);
  // When the ramp cannot be read back, the ledger records the values that were sent.
  ledger_.recordWrite(*ramp, *before, written.value_or(values));
  return {};
}

void DesktopDisplayConfig::restoreColorSyncSettings() {
  // With nothing recorded, no ramp is read at all.
  if (ledger_.empty()) return;
  for (const auto& [ramp, values] : ledger_.takeRestores([this](std::uint32_t r) { return gamma_->read(r); })) {
    gamma_->write(ramp, values);
  }
}

}  // namespace orvane::platform::desktop

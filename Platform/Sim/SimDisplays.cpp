/*
 * Implements the screen factories, the table helpers, SimScreen's EDR model and SimDisplays'
 * display services over a list of shared screen handles. EDR is never stored as a running value:
 * edrCurrent computes it from the clock on every read. The inputs are a forced value or ramp, the
 * time since a requester appeared, or a hold after the requester went. Every arrangement change
 * goes through arrangementChanged, which traces it, re-probes requesters and notifies observers.
 * Disconnecting freezes a screen's EDR, so handles stay readable after removal or after the model
 * is destroyed.
 */
#include "Platform/Sim/SimDisplays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane::sim {

namespace {

// Three decimals keep trace entries stable; 0.8f is written "0.800".
std::string levelText(float level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(level));
  return text;
}

}  // namespace

// ---- ScreenSpec -------------------------------------------------------------------------

ScreenSpec ScreenSpec::builtInXdr(DisplayId id, Rect frame) {
  ScreenSpec s;
  s.displayId = id;
  s.name = "Built-in Retina Display";
  s.frame = frame;
  // Same origin, 37 points shorter; the default 982-high frame gives 945.
  s.visibleFrame = Rect{frame.x, frame.y, frame.width, frame.height - 37};
  s.scale = 2.0;
  s.depth = 528;  // 64-bit RGB
  s.maximumFramesPerSecond = 120;
  s.maximumRefreshInterval = 1.0 / 24.0;
  s.edrPotential = 16.0;
  s.edrReference = 0.0;
  s.colorSpaceName = "Color LCD";
  s.builtin = true;
  s.physicalSizeMM = {345, 223};
  s.brightness = 0.8f;
  return s;
}

ScreenSpec ScreenSpec::proDisplayXdr(DisplayId id, Rect frame) {
  ScreenSpec s;
  s.displayId = id;
  s.name = "Pro Display XDR";
  s.frame = frame;
  s.scale = 2.0;
  s.depth = 528;
  s.maximumFramesPerSecond = 60;
  s.edrPotential = 10.0;
  s.colorSpaceName = "Pro Display XDR";
  s.physicalSizeMM = {697, 392};
  s.brightness = 0.8f;
  return s;
}

ScreenSpec ScreenSpec::studioDisplayXdr(DisplayId id, Rect frame) {
  // Starts from the Pro Display spec, so scale, depth, rate, potential and brightness are shared;
  // only the name, colour space and size change.
  ScreenSpec s = proDisplayXdr(id, frame);
  s.name = "Studio Display XDR";
  s.colorSpaceName = "Studio Display XDR";
  s.physicalSizeMM = {597, 336};
  return s;
}

ScreenSpec ScreenSpec::ordinary(DisplayId id, std::string name, Rect frame) {
  ScreenSpec s;
  s.displayId = id;
  s.name = std::move(name);
  s.frame = frame;
  s.scale = 1.0;
  s.edrPotential = 1.0;
  s.colorSpaceName = "sRGB IEC61966-2.1";
  // Replaces the default P3 name; the other factories keep it.
  s.cgColorSpaceName = "kCGColorSpaceSRGB";
  s.physicalSizeMM = {600, 340};
  s.brightnessSupported = false;
  return s;
}

TransferTables identityTables(std::size_t n) {
  TransferTables t;
  for (std::size_t i = 0; i < n; ++i) {
    // Sample i is i / (n - 1), so n = 3 gives 0, 0.5 and 1. The n == 1 case avoids dividing by
    // zero, and n == 0 gives empty tables.
    const float v = n == 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(n - 1);
    t.red.push_back(v);
    t.green.push_back(v);
    t.blue.push_back(v);
  }
  return t;
}

TransferTables scaledTables(const TransferTables& tables, float factor) {
  TransferTables t = tables;
  // Nothing is clamped, so a factor above 1 can push samples past 1.0.
  for (auto* channel : {&t.red, &t.green, &t.blue}) {
    for (auto& v : *channel) v *= factor;
  }
  return t;
}

// ---- SimScreen --------------------------------------------------------------------------

SimScreen::SimScreen(SimDisplays* model, ScreenSpec spec) : model_(model), spec_(std::move(spec)) {
  // The current tables start equal to the profile, as if nothing had written them yet.
  profile_ = spec_.profile.value_or(identityTables(256));
  current_ = profile_;
}

std::optional<Size> SimScreen::deviceSize() const {
  // deviceSizeMissing wins over any deviceSize that is set.
  if (spec_.deviceSizeMissing) return std::nullopt;
  return spec_.deviceSize.value_or(spec_.frame.size());
}

void SimScreen::setMode(std::optional<platform::DisplayMode> mode) {
  spec_.mode = mode;
  // Clearing the mode marks it missing, so currentMode returns nullopt instead of deriving one.
  spec_.modeMissing = !mode.has_value();
}

double SimScreen::responseAt(Ticks t) const {
  const EdrResponse& r = spec_.edr;
  // The last listed step whose time has come wins, with no cap. With steps in time order, {(200
  // ms, 2.0), (1 s, 4.0)} reads 2.0 at 500 ms and 4.0 from 1 s.
  if (!r.script.empty()) {
    double value = 1.0;
    for (const auto& [at, v] : r.script) {
      if (t >= at) value = v;
    }
    return value;
  }
  if (t < r.riseDelay) return 1.0;
  // The target is capped at the potential and floored at 1.0. Target 3.2 reads 3.2 on potential
  // 16, but 1.0 on a monitor of potential 1.
  return std::max(1.0, std::min(r.target, spec_.edrPotential));
}

void SimScreen::rampEdr(double value, Ticks duration) {
  // Read before forceEdr replaces forced_, so the ramp starts from what the display showed,
  // including a ramp still in progress.
  const double from = edrCurrent();
  forceEdr(value);
  // Set after forceEdr, which clears ramp_. A zero duration, or a disconnected or orphaned screen,
  // makes the value jump at once.
  if (duration > Ticks{0} && connected_ && model_ != nullptr) ramp_ = EdrRamp{from, model_->now(), duration};
}

double SimScreen::computeEdr(Ticks now) const {
  // Linear while inside the duration: 1.0 to 3.0 over 1 s reads 2.0 at 500 ms. Afterwards forced_
  // holds the end value.
  if (ramp_ && forced_ && now - ramp_->start < ramp_->duration) {
    const double done = std::chrono::duration<double>(now - ramp_->start) / ramp_->duration;
    return ramp_->from + (*forced_ - ramp_->from) * done;
  }
  if (forced_) return *forced_;
  if (requesterSince_) return responseAt(now - *requesterSince_);
  // Once the last requester goes, the value it had is held until fallDelay passes; a fallDelay of
  // 0 drops to 1.0 at once.
  if (goneAt_ && now - *goneAt_ < spec_.edr.fallDelay) return valueAtGone_;
  return 1.0;
}

double SimScreen::edrCurrent() const {
  // Never reads the clock here: this is the value frozen at disconnect, or a value forced
  // afterwards.
  if (!connected_ || model_ == nullptr) return forced_.value_or(frozenEdr_);
  return computeEdr(model_->now());
}

void SimScreen::updateRequester(bool live, Ticks now) {
  if (live && !requesterSince_) {
    // Back before the value fell: the display is still up, carry on with the earlier run.
    if (goneAt_ && now - *goneAt_ < spec_.edr.fallDelay) {
      requesterSince_ = goneSince_;
    } else {
      // A fresh run starts now, so riseDelay counts again from here.
      requesterSince_ = now;
    }
    // Cleared in both branches, so any hold ends as soon as a requester is live.
    goneAt_.reset();
  } else if (!live && requesterSince_) {
    // computeEdr holds this value during fallDelay, and goneSince_ lets a requester that returns
    // in time resume the earlier run.
    valueAtGone_ = responseAt(now - *requesterSince_);
    goneSince_ = *requesterSince_;
    goneAt_ = now;
    requesterSince_.reset();
  }
}

void SimScreen::disconnect(Ticks now) {
  // Computed before the state is cleared, so the frozen reading equals the last live one, ramp
  // position included.
  frozenEdr_ = computeEdr(now);
  forced_.reset();
  ramp_.reset();
  connected_ = false;
  requesterSince_.reset();
  goneAt_.reset();
}

// ---- SimDisplays ------------------------------------------------------------------------

SimDisplays::SimDisplays(platform::MainLoop& loop, platform::Clock& clock, SimTrace& trace)
    : loop_(loop), clock_(clock), trace_(trace), parameterObservers_(loop) {}

SimDisplays::~SimDisplays() {
  // Ended first, so callbacks posted by after(), which check its token, do nothing once the model
  // is gone.
  lifetime_.end();
  // Handles may outlive the model: freeze them so that they stay readable.
  for (auto& s : screens_) {
    s->disconnect(now());
    // With model_ null, edrCurrent reads the frozen value and rampEdr starts no ramp.
    s->model_ = nullptr;
  }
}

std::string SimDisplays::idText(const SimScreen& s) {
  return s.displayId() ? std::to_string(*s.displayId()) : std::string("none");
}

std::vector<platform::ScreenRef> SimDisplays::screens() const {
  return {screens_.begin(), screens_.end()};
}

platform::ScreenRef SimDisplays::mainScreen() const {
  switch (mainMode_) {
    case MainMode::None:
      return nullptr;
    case MainMode::Chosen:
      // A chosen screen that was removed or released falls back to the first screen, while the
      // mode stays Chosen.
      if (auto s = chosenMain_.lock(); s && s->isConnected()) return s;
      [[fallthrough]];
    case MainMode::First:
      break;
  }
  return screens_.empty() ? nullptr : screens_.front();
}

SimScreenRef SimDisplays::screen(DisplayId id) const {
  for (const auto& s : screens_) {
    // A screen without an id never matches; with duplicate ids the earliest in the list wins.
    if (s->displayId() == id) return s;
  }
  return nullptr;
}

bool SimDisplays::isBuiltin(DisplayId id) const {
  auto s = screen(id);
  // Unknown ids read as not built in, and physicalSize gives them {0, 0}.
  return s && s->spec().builtin;
}

Size SimDisplays::physicalSize(DisplayId id) const {
  auto s = screen(id);
  return s ? s->spec().physicalSizeMM : Size{};
}

std::optional<platform::DisplayMode> SimDisplays::currentMode(DisplayId id) const {
  auto s = screen(id);
  if (!s || s->spec().modeMissing) return std::nullopt;
  if (s->spec().mode) return s->spec().mode;
  const auto& spec = s->spec();
  // Frame times scale, rounded: builtInXdr's 1512 x 982 at scale 2 gives 3024 x 1964 at 120.
  return platform::DisplayMode{static_cast<std::int64_t>(std::llround(spec.frame.width * spec.scale)),
                               static_cast<std::int64_t>(std::llround(spec.frame.height * spec.scale)),
                               static_cast<double>(spec.maximumFramesPerSecond)};
}

TransferStatus SimDisplays::getTransfer(DisplayId id, std::uint32_t capacity, std::span<float> red,
                                        std::span<float> green, std::span<float> blue, std::uint32_t& sampleCount) {
  trace_.record("gamma.get " + std::to_string(id) + " cap=" + std::to_string(capacity));
  // Zeroed first, so every failure reports no samples.
  sampleCount = 0;
  auto s = screen(id);
  if (!s) return TransferStatus::failed(platform::TransferFailure::unknownDisplay);
  if (s->getError_ != 0) return TransferStatus::failed(platform::TransferFailure::refused, s->getError_);
  const TransferTables& t = s->current_;
  // Never more than the capacity asked for, nor more than the caller's buffers hold.
  const std::size_t n =
      std::min({static_cast<std::size_t>(capacity), t.size(), red.size(), green.size(), blue.size()});
  std::copy_n(t.red.begin(), n, red.begin());
  std::copy_n(t.green.begin(), n, green.begin());
  std::copy_n(t.blue.begin(), n, blue.begin());
  sampleCount = static_cast<std::uint32_t>(n);
  return {};
}

TransferStatus SimDisplays::setTransfer(DisplayId id, std::uint32_t count, std::span<const float> red,
                                        std::span<const float> green, std::span<const float> blue) {
  trace_.record("gamma.set " + std::to_string(id) + " n=" + std::to_string(count));
  // Built before the checks, so failed writes are recorded too; their samples are included
  // whenever the buffers held count of them.
  GammaWrite write{id, {}, {}, now()};
  const std::size_t n = count;
  // Each buffer must hold count samples. Otherwise nothing is copied and the write fails as
  // unsupported, as a count of 0 does. An unknown display is checked first, and a configured error
  // last.
  const bool fits = red.size() >= n && green.size() >= n && blue.size() >= n;
  if (fits) {
    write.tables.red.assign(red.begin(), red.begin() + static_cast<std::ptrdiff_t>(n));
    write.tables.green.assign(green.begin(), green.begin() + static_cast<std::ptrdiff_t>(n));
    write.tables.blue.assign(blue.begin(), blue.begin() + static_cast<std::ptrdiff_t>(n));
  }
  auto s = screen(id);
  if (!s) {
    write.result = TransferStatus::failed(platform::TransferFailure::unknownDisplay);
  } else if (!fits || n == 0) {
    write.result = TransferStatus::failed(platform::TransferFailure::unsupportedTables);
  } else if (s->setError_ != 0) {
    write.result = TransferStatus::failed(platform::TransferFailure::refused, s->setError_);
  } else {
    // Only a successful write changes the current tables.
    s->current_ = write.tables;
  }
  const TransferStatus result = write.result;
  if (keepsHistory_) gammaWrites_.push_back(std::move(write));
  return result;
}

void SimDisplays::restoreColorSyncSettings() {
  trace_.record("gamma.restore");
  ++restoreCount_;
  for (const auto& s : screens_) {
    // A refused screen keeps its current tables, though restoreCount still counts the call.
    if (s->restoreRefused_) continue;
    if (s->restoreDelay_ <= Ticks{0}) {
      s->current_ = s->profile_;
      continue;
    }
    std::weak_ptr<SimScreen> weak = s;
    // Holds only a weak reference and checks the connection, so a screen removed or released
    // before the delay is left alone. The profile applied is the one present when the callback
    // runs.
    loop_.postAfter(s->restoreDelay_, [weak] {
      if (auto screen = weak.lock(); screen && screen->isConnected()) screen->current_ = screen->profile_;
    });
  }
}

float SimDisplays::getBrightness(DisplayId id) {
  trace_.record("brightness.get " + std::to_string(id));
  auto s = screen(id);
  // An unknown id, or a screen without brightness control, reads 0.0.
  if (!s || !s->spec().brightnessSupported) return 0.0f;
  return s->spec().brightness;
}

void SimDisplays::setBrightness(DisplayId id, float level) {
  trace_.record("brightness.set " + std::to_string(id) + " " + levelText(level));
  auto s = screen(id);
  const bool applied = s && s->spec().brightnessSupported;
  // Stored as given, without a range check; the history records whether the level was applied.
  if (applied) s->spec_.brightness = level;
  if (keepsHistory_) brightnessWrites_.push_back({id, level, applied});
}

std::vector<GammaWrite> SimDisplays::gammaWrites(DisplayId id) const {
  std::vector<GammaWrite> out;
  for (const auto& w : gammaWrites_) {
    if (w.id == id) out.push_back(w);
  }
  return out;
}

// ---- Arrangement ------------------------------------------------------------------------

SimScreenRef SimDisplays::add(ScreenSpec spec, std::optional<std::size_t> index) {
  auto s = std::make_shared<SimScreen>(this, std::move(spec));
  // An index past the end appends, so index 5 with two screens inserts at position 2.
  const std::size_t at = std::min(index.value_or(screens_.size()), screens_.size());
  screens_.insert(screens_.begin() + static_cast<std::ptrdiff_t>(at), s);
  arrangementChanged("screen.add " + idText(*s));
  return s;
}

void SimDisplays::remove(const SimScreenRef& screen) {
  auto it = std::find(screens_.begin(), screens_.end(), screen);
  // A screen not in the list is ignored: nothing is traced and no observer is told.
  if (it == screens_.end()) return;
  // Disconnected before erasing, so the handle freezes its EDR at the removal time.
  screen->disconnect(now());
  screens_.erase(it);
  arrangementChanged("screen.remove " + idText(*screen));
}

void SimDisplays::remove(DisplayId id) {
  if (auto s = screen(id)) remove(s);
}

void SimDisplays::setFrame(const SimScreenRef& screen, Rect frame, std::optional<Rect> visibleFrame) {
  if (!screen || !screen->isConnected()) return;
  screen->spec_.frame = frame;
  // Replaced even with nullopt, so a setFrame without a visible frame makes the visible frame
  // follow the frame.
  screen->spec_.visibleFrame = visibleFrame;
  arrangementChanged("screen.frame " + idText(*screen));
}

void SimDisplays::setFrame(DisplayId id, Rect frame, std::optional<Rect> visibleFrame) {
  setFrame(screen(id), frame, visibleFrame);
}

void SimDisplays::moveTo(DisplayId id, platform::Point origin) {
  auto s = screen(id);
  if (!s) return;
  const Rect old = s->frame();
  // The frame and any explicit visible frame shift by the same offset; moving from (1512, 0) to
  // (100, 0) gives dx = -1412.
  const double dx = origin.x - old.x, dy = origin.y - old.y;
  std::optional<Rect> visible;
  if (s->spec().visibleFrame) visible = s->spec().visibleFrame->offsetBy(dx, dy);
  setFrame(s, old.offsetBy(dx, dy), visible);
}

void SimDisplays::rename(const SimScreenRef& screen, std::string name) {
  if (!screen || !screen->isConnected()) return;
  screen->spec_.name = std::move(name);
  arrangementChanged("screen.rename " + idText(*screen));
}

void SimDisplays::rename(DisplayId id, std::string name) {
  rename(screen(id), std::move(name));
}

void SimDisplays::after(Ticks delay, std::function<void(SimDisplays&)> change) {
  // If the model is destroyed before the delay passes, the token fails and the change is skipped.
  loop_.postAfter(delay, [this, alive = lifetime_.token(), change = std::move(change)] {
    if (alive) change(*this);
  });
}

void SimDisplays::setMainScreen(const SimScreenRef& screen) {
  if (!screen) {
    // A null screen means no main screen at all, which is different from following the first
    // screen.
    mainMode_ = MainMode::None;
    chosenMain_.reset();
    return;
  }
  mainMode_ = MainMode::Chosen;
  chosenMain_ = screen;
}

void SimDisplays::followFirstScreenAsMain() {
  mainMode_ = MainMode::First;
  chosenMain_.reset();
}

platform::Observation SimDisplays::observeScreenParameters(
    std::function<void(const platform::ScreenParametersChange&)> handler) {
  return parameterObservers_.add(std::move(handler));
}

void SimDisplays::arrangementChanged(std::string traceEntry) {
  trace_.record(std::move(traceEntry));
  refreshEdr();
  // One empty change report per arrangement change.
  parameterObservers_.notify({});
}

void SimDisplays::refreshEdr() {
  const Ticks t = now();
  // Without a probe, no screen has a requester; every screen is updated with the same time.
  for (const auto& s : screens_) s->updateRequester(probe_ && probe_(*s), t);
}

}  // namespace orvane::sim

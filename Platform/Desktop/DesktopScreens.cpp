/*
 * Keeps one DesktopScreen handle per Qt screen, tied to the RandR output that shows it, and
 * reports arrangement changes to observers after a settle delay. Each handle reads its values from
 * its live QScreen, and keeps a snapshot it goes on answering with once it is disconnected. Qt's
 * screen signals either rebuild the list at once (added, removed, primary) or only schedule a
 * change; either way scheduleChange() later calls sync() again and then notifies observers once.
 * sync() is the only place that sets screens_: it reuses handles whose output is unchanged, puts
 * the primary first and disconnects every handle it drops.
 */
#include "Platform/Desktop/DesktopScreens.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "Platform/Desktop/X11/RandrOutputs.h"
#include "Platform/Desktop/Ui/ScreenSpace.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"

namespace orvane::platform::desktop {

namespace {

// The window depth the platform reports for a 24-bit RGB screen and for deeper ones.
constexpr std::int64_t kDepth24BitRgb = 520;
constexpr std::int64_t kDepth64BitRgb = 528;

// The output showing this screen: Qt names screens after their RandR output (or monitor);
// failing that, the output whose CRTC covers the screen's pixels.
const RandrOutput* outputFor(const QScreen& screen, const std::vector<RandrOutput>& outputs) {
  // The output name is tried first; the geometry match below is only the fallback.
  const std::string name = screen.name().toStdString();
  for (const auto& o : outputs) {
    if (o.name == name) return &o;
  }
  // Qt's geometry is in device-independent units, while RandR CRTCs are in pixels, so it is scaled
  // first: 0,0,1280×720 at a ratio of 1.5 becomes 0,0,1920×1080.
  const double dpr = screen.devicePixelRatio();
  const QRect g = screen.geometry();
  const QRect pixels(static_cast<int>(std::lround(g.x() * dpr)), static_cast<int>(std::lround(g.y() * dpr)),
                     static_cast<int>(std::lround(g.width() * dpr)), static_cast<int>(std::lround(g.height() * dpr)));
  for (const auto& o : outputs) {
    if (QRect(o.x, o.y, o.width, o.height) == pixels) return &o;
  }
  // With no match the screen gets no display id and is never treated as built-in.
  return nullptr;
}

}  // namespace

// ---- DesktopScreen ----------------------------------------------------------------------

DesktopScreen::DesktopScreen(QScreen* screen, std::optional<DisplayId> id, bool builtin)
    : screen_(screen), id_(id), builtin_(builtin) {
  // connected_ is still true here, so the snapshot is read from the live screen; if the QPointer
  // is already null, the defaults of Values stay.
  frozen_ = values();
}

QScreen* DesktopScreen::qscreen() const {
  // A null is returned both after disconnect() and when Qt has already destroyed the QScreen (the
  // QPointer clears itself).
  return connected_ ? screen_.data() : nullptr;
}

DesktopScreen::Values DesktopScreen::values() const {
  const QScreen* s = qscreen();
  // This is what lets a handle outlive its screen: every getter below goes through values().
  if (s == nullptr) return frozen_;
  Values v;
  const QString model = (s->manufacturer() + QLatin1Char(' ') + s->model()).trimmed();
  if (builtin_) {
    v.name = "Built-in Display";
  } else {
    // If Qt reports neither manufacturer nor model, Qt's own screen name is used.
    v.name = (model.isEmpty() ? s->name() : model).toStdString();
  }
  const ScreenSpace space = ScreenSpace::current();
  v.frame = space.toGlobal(s->geometry());
  v.visibleFrame = space.toGlobal(s->availableGeometry());
  v.scale = s->devicePixelRatio();
  v.depth = s->depth() > 24 ? kDepth64BitRgb : kDepth24BitRgb;
  // A rate of zero or below is replaced by 60, which also keeps maximumRefreshInterval() from
  // dividing by zero.
  v.refreshRate = s->refreshRate() > 0 ? s->refreshRate() : 60.0;
  return v;
}

std::string DesktopScreen::localizedName() const {
  return values().name;
}

Rect DesktopScreen::frame() const {
  return values().frame;
}

Rect DesktopScreen::visibleFrame() const {
  return values().visibleFrame;
}

double DesktopScreen::backingScaleFactor() const {
  return values().scale;
}

std::int64_t DesktopScreen::depth() const {
  return values().depth;
}

std::int64_t DesktopScreen::maximumFramesPerSecond() const {
  // The rate is rounded to the nearest integer, so 59.94 Hz reports 60.
  return std::llround(values().refreshRate);
}

double DesktopScreen::maximumRefreshInterval() const {
  return 1.0 / values().refreshRate;
}

std::optional<Size> DesktopScreen::deviceSize() const {
  return values().frame.size();
}

void DesktopScreen::setOutput(std::optional<DisplayId> id, bool builtin) {
  // frozen_ is left as it is; a connected handle reads the new name and built-in state on its next
  // values() call.
  id_ = id;
  builtin_ = builtin;
}

void DesktopScreen::disconnect() {
  // The guard keeps the first snapshot; a later call would only copy frozen_ onto itself.
  if (!connected_) return;
  frozen_ = values();
  connected_ = false;
}

// ---- DesktopScreens ---------------------------------------------------------------------

DesktopScreens::DesktopScreens(MainLoop& main, XDisplayHandle& x)
    : main_(main), x_(x), context_(std::make_unique<QObject>()), observers_(main) {
  auto* app = qGuiApp;
  // Without a Qt application nothing is connected and screens_ stays empty, so mainScreen()
  // returns null.
  if (app == nullptr) return;
  // context_ receives every connection, so they all end when it is destroyed with this object.
  QObject::connect(app, &QGuiApplication::screenAdded, context_.get(), [this](QScreen* screen) {
    watch(screen);
    sync();
    scheduleChange();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, context_.get(), [this](QScreen* screen) {
    // The handle is frozen while its QScreen still exists, before sync() drops it from the list.
    if (auto handle = screenFor(screen)) handle->disconnect();
    sync();
    scheduleChange();
  });
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, context_.get(), [this](QScreen*) {
    sync();
    scheduleChange();
  });
  // The initial list is built at once and without a notification, since there are no observers
  // yet.
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  sync();
}

DesktopScreens::~DesktopScreens() = default;

void DesktopScreens::watch(QScreen* screen) {
  // These signals only schedule a change; the list itself is rebuilt when the delayed callback
  // runs sync().
  auto changed = [this] { scheduleChange(); };
  QObject::connect(screen, &QScreen::geometryChanged, context_.get(), changed);
  QObject::connect(screen, &QScreen::availableGeometryChanged, context_.get(), changed);
  QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, context_.get(), changed);
  QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context_.get(), changed);
  QObject::connect(screen, &QScreen::refreshRateChanged, context_.get(), changed);
}

void DesktopScreens::sync() {
  // The outputs are read once per sync, and every screen is matched against this same list.
  const auto outputs = readRandrOutputs(x_);
  std::vector<std::shared_ptr<DesktopScreen>> next;
  const QList<QScreen*> qscreens = QGuiApplication::screens();
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* qs : qscreens) {
    const RandrOutput* o = outputFor(*qs, outputs);
    const std::optional<DisplayId> id = o != nullptr ? std::optional<DisplayId>(o->id) : std::nullopt;
    const bool builtin = o != nullptr && o->builtin();
    // The lookup runs over the previous screens_, so an unchanged screen keeps its handle and
    // callers' references stay valid.
    auto handle = screenFor(qs);
    // A screen that now shows another output is another display: a new handle.
    if (handle && handle->displayId() != id) handle.reset();
    if (handle) {
      handle->setOutput(id, builtin);
    } else {
      handle = std::make_shared<DesktopScreen>(qs, id, builtin);
    }
    next.push_back(std::move(handle));
  }
  // Only the primary moves to the front; the others keep Qt's order. Without a primary screen the
  // order is left as it is.
  std::stable_partition(next.begin(), next.end(), [primary](const auto& s) { return s->qscreen() == primary; });
  for (const auto& old : screens_) {
    // A handle dropped from the list is frozen, so anyone still holding it keeps reading its last
    // values.
    if (std::find(next.begin(), next.end(), old) == next.end()) old->disconnect();
  }
  screens_ = std::move(next);
}

void DesktopScreens::scheduleChange() {
  // Every change inside one kSettleTime window joins a single pending callback.
  if (pending_) return;
  pending_ = true;
  // The lifetime token makes a callback that runs after this object is destroyed do nothing.
  main_.postAfter(kSettleTime, [this, alive = lifetime_.token()] {
    if (!alive) return;
    pending_ = false;
    sync();
    // sync() runs again first, so observers see the list as it stands after the whole burst.
    observers_.notify({});
  });
}

std::vector<ScreenRef> DesktopScreens::screens() const {
  return {screens_.begin(), screens_.end()};
}

ScreenRef DesktopScreens::mainScreen() const {
  // After sync() the front handle is the primary screen's whenever Qt reports one.
  return screens_.empty() ? nullptr : screens_.front();
}

Observation DesktopScreens::observeScreenParameters(
    std::function<void(const ScreenParametersChange&)> handler) {
  return observers_.add(std::move(handler));
}

std::shared_ptr<DesktopScreen> DesktopScreens::screenFor(const QScreen* screen) const {
  for (const auto& s : screens_) {
    // The null check stops a null argument from matching a disconnected handle, whose qscreen() is
    // also null.
    if (s->qscreen() == screen && screen != nullptr) return s;
  }
  return nullptr;
}

std::shared_ptr<DesktopScreen> DesktopScreens::screenWithId(DisplayId id) const {
  for (const auto& s : screens_) {
    // Handles without an id never compare equal to an id.
    if (s->displayId() == id) return s;
  }
  return nullptr;
}

}  // namespace orvane::platform::desktop

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "Platform/GpuLayers.h"
#include "Platform/Windows.h"

namespace orvane::testing {

// The child of the gamma restore tests (desktop_tests --gamma-writer-child <display id>): writes
// a dimmed table through the desktop backend, says "written" on standard output, and runs until
// a signal ends it.
int gammaWriterChild(int argc, char** argv);

// The child of the X server loss tests (desktop_tests --x-server-loss-child qt|xlib <folder>):
// with the steps of an XServerLoss installed, it says "ready" and then uses its X server through
// Qt's connection or one Xlib connection of its own until the server is gone.
int xServerLossChild(int argc, char** argv);

// Runs Qt's event loop until done() holds or the timeout passes; answers done(). The default
// limit only bounds a hang: a crowded machine may be slow at anything, and the wait ends as soon
// as done() holds.
inline bool spinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  QElapsedTimer elapsed;
  elapsed.start();
  // A steady tick so that the loop wakes to re-check even when nothing else happens.
  QTimer tick;
  tick.start(2);
  while (!done()) {
    if (elapsed.elapsed() >= timeout.count()) return done();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// The engine's trigger window: a point in the top-right corner of a 1920x1080 screen whose GPU
// layer wants extended range, shown; `extended` presents a clear above 1.0 at once.
struct TriggerWindow {
  platform::WindowRef window;
  std::shared_ptr<platform::GpuLayerView> layer;
};
inline TriggerWindow showTriggerWindow(platform::WindowSystem& windows, platform::Gpu& gpu, bool extended) {
  platform::WindowInit init;
  init.contentRect = {1919, 1079, 1, 1};
  init.kind = platform::WindowKind::Floater;
  TriggerWindow t{windows.createWindow(init), gpu.makeLayerView({0, 0, 1, 1})};
  platform::LayerConfig config;
  config.wantsExtendedDynamicRangeContent = true;
  t.layer->configureLayer(config);
  t.window->setContentView(t.layer);
  t.window->orderFrontRegardless();
  if (extended) t.layer->presentClear({1.6, 1.6, 1.6, 1});
  return t;
}

// Runs Qt's event loop for the duration.
inline void spinFor(std::chrono::milliseconds duration) {
  QElapsedTimer elapsed;
  elapsed.start();
  spinUntil([&] { return elapsed.elapsed() >= duration.count(); }, duration + std::chrono::seconds(1));
}

}  // namespace orvane::testing

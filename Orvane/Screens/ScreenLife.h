#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Notifications.h"
#include "Platform/Observation.h"
#include "Platform/Time.h"

namespace orvane {

// Everything a screen's view model runs later: its delayed steps, its repeating timers and its
// notification observers. They all run only while the life goes on: end() (or the destructor)
// voids the steps still waiting, stops the timers and removes the observers, so nothing a
// screen scheduled touches it, or calls anything, once its window is gone. Main loop only.
class ScreenLife {
 public:
  // `goesOn`, when given, is asked before anything runs; once it answers false the life ends
  // there and then (a window closed behind the view model's back, a parent that ended).
  ScreenLife(platform::MainLoop& main, platform::NotificationCenter& center,
             std::function<bool()> goesOn = {});
  ~ScreenLife();
  ScreenLife(const ScreenLife&) = delete;
  ScreenLife& operator=(const ScreenLife&) = delete;

  // A one-shot step on the main loop after the delay.
  void after(platform::Ticks delay, std::function<void()> step);
  // A repeating timer in the run loop's default mode: first fire one interval from now.
  void every(platform::Ticks interval, std::function<void()> tick);
  // Observes a name on the centre, any sender.
  void observe(std::string_view name, platform::NotificationHandler handler);

  // Whether the life still goes on; asking may end it (see `goesOn`).
  bool alive();
  void end();

 private:
  platform::MainLoop& main_;
  platform::NotificationCenter& center_;
  std::function<bool()> goesOn_;
  // Steps, ticks and observers hold this weakly: gone, they do nothing.
  std::shared_ptr<ScreenLife*> token_;
  std::vector<std::shared_ptr<platform::Timer>> timers_;
  std::vector<platform::Observation> observations_;
};

}  // namespace orvane

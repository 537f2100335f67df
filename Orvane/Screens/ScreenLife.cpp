/*
 * Ties a screen's delayed steps, timers and observers to a token that only the life holds
 * strongly. Each callback keeps a weak copy and checks, when it fires, that the token still exists
 * and that alive() still holds. end() drops the token, stops the timers and removes the observers.
 * Callbacks already handed to the main loop then do nothing.
 */
#include "Orvane/Screens/ScreenLife.h"

#include <string>
#include <utility>

namespace orvane {

ScreenLife::ScreenLife(platform::MainLoop& main, platform::NotificationCenter& center,
                       std::function<bool()> goesOn)
    : main_(main), center_(center), goesOn_(std::move(goesOn)), token_(std::make_shared<ScreenLife*>(this)) {}

ScreenLife::~ScreenLife() {
  end();
}

bool ScreenLife::alive() {
  if (!token_) return false;
  // Asking goesOn here lets any caller or callback end the life the first time it finds the window
  // closed.
  if (goesOn_ && !goesOn_()) {
    end();
    return false;
  }
  return true;
}

void ScreenLife::end() {
  if (!token_) return;
  token_.reset();
  // Timers are invalidated, not only released from the list, so that they stop firing.
  for (const auto& timer : timers_) timer->invalidate();
  timers_.clear();
  observations_.clear();
}

void ScreenLife::after(platform::Ticks delay, std::function<void()> step) {
  if (!alive()) return;
  std::weak_ptr<ScreenLife*> weak = token_;
  main_.postAfter(delay, [weak, step = std::move(step)] {
    const auto token = weak.lock();
    if (token && (*token)->alive()) step();
  });
}

void ScreenLife::every(platform::Ticks interval, std::function<void()> tick) {
  if (!alive()) return;
  std::weak_ptr<ScreenLife*> weak = token_;
  timers_.push_back(main_.scheduleRepeating(interval, platform::RunLoopMode::Default,
                                            [weak, tick = std::move(tick)](platform::Timer& timer) {
                                              const auto token = weak.lock();
                                              if (token && (*token)->alive()) {
                                                tick();
                                              } else {
                                                // A tick that finds the life ended stops its own
                                                // timer.
                                                timer.invalidate();
                                              }
                                            }));
}

void ScreenLife::observe(std::string_view name, platform::NotificationHandler handler) {
  if (!alive()) return;
  std::weak_ptr<ScreenLife*> weak = token_;
  observations_.push_back(
      center_.addObserver(name, [weak, handler = std::move(handler)](const platform::Notification& note) {
        const auto token = weak.lock();
        if (token && (*token)->alive()) handler(note);
      }));
}

}  // namespace orvane

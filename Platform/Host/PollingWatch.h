#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform::host {

// Watches a part of the system that reports no changes by itself (files under /sys or /proc):
// while anyone observes, it reads a snapshot every `interval` and tells the observers (as
// main-loop tasks) whenever the snapshot differs from the previous one. The first observer starts
// the polling; it stops at the first poll after the last observer went. Main loop only.
template <class Snapshot, class Event>
class PollingWatch {
 public:
  PollingWatch(MainLoop& main, Ticks interval, std::function<Snapshot()> read)
      : main_(main), interval_(interval), read_(std::move(read)), observers_(main) {}
  ~PollingWatch() {
    if (timer_) timer_->invalidate();
  }
  PollingWatch(const PollingWatch&) = delete;
  PollingWatch& operator=(const PollingWatch&) = delete;

  Observation observe(std::function<void(const Event&)> handler) {
    auto observation = observers_.add(std::move(handler));
    if (!timer_ || !timer_->isValid()) {
      lastSeen_ = read_();
      timer_ = main_.scheduleRepeating(interval_, RunLoopMode::Common, [this](Timer& timer) {
        if (observers_.size() == 0) {
          timer.invalidate();
          return;
        }
        poll();
      });
    }
    return observation;
  }

  // Reads now (a backend that does get a change event can call this at once).
  void poll() {
    Snapshot now = read_();
    if (now == lastSeen_) return;
    lastSeen_ = std::move(now);
    observers_.notify(Event{});
  }

  Ticks interval() const { return interval_; }

 private:
  MainLoop& main_;
  Ticks interval_;
  std::function<Snapshot()> read_;
  ObserverList<Event> observers_;
  std::shared_ptr<Timer> timer_;
  Snapshot lastSeen_{};
};

}  // namespace orvane::platform::host

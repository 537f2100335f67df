// The main-loop contract on the simulated Mac's loop and on the host's real loop.
#include <atomic>
#include <chrono>
#include <memory>

#include "Platform/Host/HostMainLoop.h"
#include "Platform/Sim/SimMainLoop.h"
#include "support/MainLoopContract.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using platform::Ticks;

// SimHarness drives simulated time. now() reads the loop's monotonic clock and runFor advances it
// by exactly d, so timing checks can be exact and a whole second is a usable unit.
class SimHarness final : public MainLoopHarness {
 public:
  platform::MainLoop& loop() override { return loop_; }
  Ticks now() const override { return loop_.monotonic(); }
  Ticks unit() const override { return 1s; }
  bool exactTime() const override { return true; }
  void runFor(Ticks d) override { loop_.advance(d); }
  // Ready tasks run first, then the clock jumps straight to the next due timer. Only when nothing
  // is scheduled does it block in the loop's own runUntil for the remaining wall-clock time, so
  // posts from other threads can still arrive. The deadline is real time, not simulated time.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      loop_.runReady();
      if (done()) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      // For example, with monotonic at 5s and the next timer due at 8s, the clock advances by 3s
      // and that timer fires without any real waiting.
      if (const auto next = loop_.nextDue()) {
        loop_.advance(*next - loop_.monotonic());
      } else if (!loop_.runUntil(done, left)) {  // idle: wait for work from other threads
        return done();
      }
    }
  }
  std::size_t wakeCount() const override { return loop_.wakes; }

 private:
  // wake() is overridden only to count calls, and the counter is atomic because wakes may come
  // from other threads.
  struct Loop final : sim::SimMainLoop {
    void wake() override { ++wakes; }
    std::atomic<std::size_t> wakes{0};
  };
  Loop loop_;
};

// HostHarness runs the real host loop, so elapsed time is only approximate and the unit is 20ms.
class HostHarness final : public MainLoopHarness {
 public:
  platform::MainLoop& loop() override { return loop_; }
  Ticks now() const override { return loop_.ticks(); }
  Ticks unit() const override { return 20ms; }
  bool exactTime() const override { return false; }
  // A quit is scheduled d from now, and then run() blocks until that quit fires.
  void runFor(Ticks d) override {
    loop_.postAfter(d, [this] { loop_.quit(); });
    loop_.run();
  }
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A 1ms repeating timer polls both done and the deadline and quits the loop when either holds.
    // The lambda captures locals by reference, so the timer is invalidated again before returning.
    auto poll = loop_.scheduleRepeating(1ms, platform::RunLoopMode::Common, [&](platform::Timer& timer) {
      if (done() || std::chrono::steady_clock::now() >= deadline) {
        timer.invalidate();
        loop_.quit();
      }
    });
    if (!done()) loop_.run();
    poll->invalidate();
    return done();
  }
  std::size_t wakeCount() const override { return loop_.wakes; }

 private:
  struct Loop final : platform::host::HostMainLoop {
    Ticks ticks() const { return currentTicks(); }
    void wake() override { ++wakes; }
    std::atomic<std::size_t> wakes{0};
  };
  Loop loop_;
};

// Each factory gives every contract test a fresh harness, so the one shared suite runs once on the
// simulated loop and once on the host loop.
ORVANE_MAIN_LOOP_CONTRACT(Sim, [] { return std::make_unique<SimHarness>(); });
ORVANE_MAIN_LOOP_CONTRACT(Host, [] { return std::make_unique<HostHarness>(); });

}  // namespace
}  // namespace orvane::testing

// The main-loop contract on the Qt loop: the same table the simulated Mac's loop passes.
#include <atomic>
#include <chrono>
#include <memory>

#include "DesktopTestSupport.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "support/MainLoopContract.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using platform::Ticks;

class QtHarness final : public MainLoopHarness {
 public:
  platform::MainLoop& loop() override { return loop_; }
  Ticks now() const override { return loop_.ticks(); }
  Ticks unit() const override { return 20ms; }
  bool exactTime() const override { return false; }
  void runFor(Ticks d) override {
    bool over = false;
    loop_.postAfter(d, [&over] { over = true; });
    spinUntil([&] { return over; }, std::chrono::duration_cast<std::chrono::milliseconds>(d) + kHangLimit);
    // What fell due with the end of the span runs before this returns.
    spinFor(0ms);
  }
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override {
    return spinUntil(done, timeout);
  }
  std::size_t wakeCount() const override { return loop_.wakes; }

 private:
  struct Loop final : platform::desktop::QtMainLoop {
    Ticks ticks() const { return currentTicks(); }
    void wake() override {
      ++wakes;
      QtMainLoop::wake();
    }
    std::atomic<std::size_t> wakes{0};
  };
  Loop loop_;
};

}  // namespace

ORVANE_MAIN_LOOP_CONTRACT(Qt, [] { return std::make_unique<QtHarness>(); });

}  // namespace orvane::testing

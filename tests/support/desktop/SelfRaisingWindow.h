#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace orvane::testing {

// Another program's window that raises itself whenever anything covers it, as some programs do,
// run by a thread and an X connection of its own: it fights whatever keeps windows above it. It
// also counts the restacks of another window (its ConfigureNotify events), so that a test can see
// from outside how often that window's program put it back on top.
class SelfRaisingWindow {
 public:
  // A window at the rectangle on the display (":<n>"), mapped; `watched`: the window whose
  // restacks are counted.
  SelfRaisingWindow(const std::string& displayName, int x, int y, int width, int height,
                    unsigned long watched);
  ~SelfRaisingWindow();
  SelfRaisingWindow(const SelfRaisingWindow&) = delete;
  SelfRaisingWindow& operator=(const SelfRaisingWindow&) = delete;

  bool isOpen() const { return thread_.joinable(); }
  // Ends the fight: nothing is counted afterwards.
  void stop();
  int raises() const { return raises_.load(); }
  int restacksOfWatched() const { return restacks_.load(); }

 private:
  void run(void* display, unsigned long window, unsigned long watched);

  std::atomic<bool> stop_{false};
  std::atomic<int> raises_{0};
  std::atomic<int> restacks_{0};
  std::thread thread_;
};

}  // namespace orvane::testing

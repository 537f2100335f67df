#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace orvane::testing {

// A relay in front of an X server for one connection of this process, which counts that
// connection's round trips from outside the client: the times the thread that made the relay
// waited for the server on the connection (blocked in poll on it, for its input alone) after
// sending something since its previous such wait. What the server sends back is held until the
// client waits for it, or until the thread's event loop waits on the connection among others
// (what was held before that wait began, never a reply to a later request): so no reply reaches
// the client before it waits, and the count is exact whatever the load, with no timing in it.
// Linux only: the wait is read from /proc/self/task/<thread>/syscall.
//
// One connection: a second one to the relay is refused. The relay must outlive the connection
// (its end is the connection's end).
class RoundTripRelay {
 public:
  // `serverDisplay`: ":<n>", a local X server.
  explicit RoundTripRelay(const std::string& serverDisplay);
  ~RoundTripRelay();
  RoundTripRelay(const RoundTripRelay&) = delete;
  RoundTripRelay& operator=(const RoundTripRelay&) = delete;

  // ":<n>" of the relay (a display number no X server uses); empty when it could not start (no
  // free number, or no system calls to read under /proc).
  const std::string& displayName() const { return name_; }
  // Round trips so far. Read on the watched thread between X calls: every one of its waits is
  // counted before the wait can end.
  std::uint64_t roundTrips() const { return roundTrips_.load(std::memory_order_acquire); }

 private:
  enum class ThreadState { Running, WaitsForReply, WaitsToWrite, LoopWaits, Other };
  void run();
  ThreadState watchedThread();
  bool isClientEnd(int fd) const;

  std::string serverDisplay_;
  std::string name_;
  std::string address_;  // the relay's abstract socket name, with its leading zero byte
  int listener_ = -1;
  int wake_ = -1;  // an eventfd that ends the relay
  pid_t watched_ = 0;
  std::atomic<std::uint64_t> roundTrips_{0};
  std::thread thread_;
};

}  // namespace orvane::testing

#pragma once

// The contract every main-loop backend keeps, as one table of cases that each backend's test
// program runs against its own loop. The simulated Mac is the reference: a behaviour that passes
// there must behave the same on every backend. To join, a test program defines a harness for its
// loop and instantiates the table once, in one source file:
//
//   #include "support/MainLoopContract.h"
//   class MyHarness final : public orvane::testing::MainLoopHarness { ... };
//   ORVANE_MAIN_LOOP_CONTRACT(My, [] { return std::make_unique<MyHarness>(); });
//
// On a virtual clock the cases assert exact times and orders. On a real clock they assert what a
// real clock can promise on a crowded machine: never early, FIFO among posts and equal due times,
// due order where the clock tells the due times apart, one fire of a held timer at the release;
// never a duration, nor an order between due times that lateness can merge.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Time.h"

namespace orvane::testing {

// What the contract needs of one backend: its loop, its clock, a way to let the loop run, and
// how often the loop called its wake hook.
class MainLoopHarness {
 public:
  virtual ~MainLoopHarness() = default;

  virtual platform::MainLoop& loop() = 0;
  // The loop's own monotonic time.
  virtual platform::Ticks now() const = 0;
  // The time unit of the cases: small on the real clock, anything on a virtual one.
  virtual platform::Ticks unit() const = 0;
  // Whether due work runs exactly at its due time (a virtual clock) or at or after it.
  virtual bool exactTime() const = 0;

  // Lets `d` of the loop's time pass, running everything that falls due in it (work posted
  // from other threads included), and returns with the loop idle.
  virtual void runFor(platform::Ticks d) = 0;
  // Runs the loop, its time moving as it does (a virtual clock jumps from one due time to the
  // next), until done() holds or `timeout` of real time has passed. True when done() held.
  virtual bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) = 0;

  // Calls of the loop's wake hook so far (from any thread).
  virtual std::size_t wakeCount() const = 0;
};

// A limit on real-time waits that only bounds a hang: a busy machine may delay anything, and a
// wait ends as soon as its condition holds.
inline constexpr std::chrono::seconds kHangLimit{60};

using MainLoopHarnessFactory = std::function<std::unique_ptr<MainLoopHarness>()>;

struct MainLoopContractCase {
  std::string name;
  std::function<void(MainLoopHarness&)> run;
};

// The table. Its source file also defines the one test, each case on a fresh harness; naming
// the table from the instantiation links both in.
const std::vector<MainLoopContractCase>& mainLoopContractCases();

struct MainLoopContractParam {
  MainLoopHarnessFactory factory;
  MainLoopContractCase contractCase;
  friend void PrintTo(const MainLoopContractParam& param, std::ostream* out) {
    *out << param.contractCase.name;
  }
};

class MainLoopContract : public ::testing::TestWithParam<MainLoopContractParam> {};

inline std::vector<MainLoopContractParam> mainLoopContractParams(const MainLoopHarnessFactory& factory) {
  std::vector<MainLoopContractParam> params;
  for (const auto& contractCase : mainLoopContractCases()) params.push_back({factory, contractCase});
  return params;
}

inline std::string mainLoopContractCaseName(const ::testing::TestParamInfo<MainLoopContractParam>& param) {
  return param.param.contractCase.name;
}

}  // namespace orvane::testing

#define ORVANE_MAIN_LOOP_CONTRACT(backend, factory)                                                 \
  INSTANTIATE_TEST_SUITE_P(backend, MainLoopContract,                                               \
                           ::testing::ValuesIn(::orvane::testing::mainLoopContractParams(factory)), \
                           ::orvane::testing::mainLoopContractCaseName)

// The engine's running cost: simulated minutes of a Mac with its built-in XDR panel and a Pro
// Display XDR, with the boost on both displays, beside the same minutes with the boost off.
// Everything the engine does in that time runs: the 0.2 s trigger redraw per display, the
// 1 s auto-off timer, and the brightness watch (the keys pressed once a minute).
//
// Wall time per simulated run comes from Google Benchmark. For instruction counts run one
// scenario under callgrind; only the simulated minutes are collected, not the set-up:
//   valgrind --tool=callgrind --collect-atstart=no
//       build/release/bench/engine_boost_bench --callgrind-scenario=boosted --minutes=10
// (and again with --callgrind-scenario=idle), then callgrind_annotate on the output file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Sim/SimMac.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ORVANE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define ORVANE_COLLECT() ((void)0)
#endif

namespace {

using namespace std::chrono_literals;
using namespace orvane;
namespace names = notification_names;

// One simulated Mac and engine, brought to the state the run measures.
class Scenario {
 public:
  explicit Scenario(bool boosted) {
    mac_->addBuiltInXdr();
    mac_->addProDisplayXdr();
    mac_->preferences().standard().set("autoTurnOffEnabled", true);
    mac_->preferences().standard().set("autoTurnOffAfterMinutes", 24 * 60);
    engine_ = OrvaneMain::create(mac_->platform());
    engine_->registerObservers();
    if (boosted) {
      engine_->requestEnable();
      mac_->advance(3s);
      if (engine_->orvaneState() != OrvaneState::on) std::fprintf(stderr, "the boost did not come on\n");
    }
  }

  // Simulated minutes; once a minute the user touches the brightness keys.
  void run(int minutes) {
    for (int m = 0; m < minutes; ++m) {
      mac_->advance(59s);
      auto display = mac_->screen(1);
      display->setBrightnessLevel(m % 2 == 0 ? 0.7f : 0.8f);
      mac_->center().post(std::string(names::systemBrightnessChanged), {},
                          {{std::string(names::directionKey), std::int64_t{m % 2 == 0 ? -1 : 1}}});
      mac_->advance(1s);
    }
  }

 private:
  std::unique_ptr<sim::SimMac> mac_ = std::make_unique<sim::SimMac>();
  ScopedTechnicalLogEnvironment log_{{&mac_->files(), &mac_->loop()}};
  std::shared_ptr<OrvaneMain> engine_;
};

void BM_SimulatedMinutes(benchmark::State& state, bool boosted) {
  const int minutes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto scenario = std::make_unique<Scenario>(boosted);
    state.ResumeTiming();
    scenario->run(minutes);
    state.PauseTiming();
    scenario.reset();
    state.ResumeTiming();
  }
  state.counters["sim_minutes"] =
      benchmark::Counter(static_cast<double>(minutes) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 10, 20 and 40 minutes: a cost per minute that stays flat shows no work growing with run time.
// A fixed number of runs: the set-up is not timed, so a library left to choose would repeat a
// cheap (idle) run until its timed part alone filled the minimum time, set-ups uncounted.
BENCHMARK_CAPTURE(BM_SimulatedMinutes, boosted, true)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimulatedMinutes, idle, false)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string_view scenario;
  int minutes = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--callgrind-scenario=")) scenario = arg.substr(std::strlen("--callgrind-scenario="));
    if (arg.starts_with("--minutes=")) minutes = std::atoi(argv[i] + std::strlen("--minutes="));
  }
  if (!scenario.empty()) {
    if (scenario != "boosted" && scenario != "idle") {
      std::fprintf(stderr, "--callgrind-scenario takes boosted or idle\n");
      return 2;
    }
    Scenario run(scenario == "boosted");
    ORVANE_COLLECT();
    run.run(minutes);
    ORVANE_COLLECT();
    std::printf("%s: %d simulated minutes\n", std::string(scenario).c_str(), minutes);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

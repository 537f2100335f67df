// Tallymere client: what a track costs the caller while uploads run, and how fast a backlog
// drains to a service on loopback.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "Platform/Host/CurlHttpClient.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/PosixFileSystem.h"
#include "Platform/Sim/InMemoryPreferences.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimSystem.h"
#include "Tallymere/Tallymere.h"
#include "support/LoopbackHttpServer.h"

namespace {

using namespace std::chrono_literals;
using orvane::testing::LoopbackHttpServer;
using orvane::testing::RecordedRequest;
using orvane::testing::ScriptedResponse;

// Every client a Rig makes shares its simulated main loop and its file system over the real disk,
// so a second client reads the queue file the first one left; the loopback service answers every
// request with 204.
struct Rig {
  Rig() {
    server.setHandler([](const RecordedRequest&) { return ScriptedResponse::withStatus(204); });
  }

  // A flush interval of 1e6 and no lifecycle events leave the batch size and explicit flushes as
  // the only starts of an upload, and only tracked events in the queue.
  std::shared_ptr<tallymere::Tallymere> make(std::int64_t batchSize) {
    tallymere::TLMConfiguration c(
        "phc_live_0123456789abcdefghijklmnopqrstuv",
        tallymere::ServiceSettings::make(server.baseUrl(), "tallymere-cpp").value());
    c.maxBatchSize = batchSize;
    c.flushInterval = 1e6;
    c.trackAppLifecycleEvents = false;
    tallymere::TallymereEnvironment env;
    env.preferences = std::make_shared<orvane::sim::InMemoryPreferences>();
    env.files = files;
    env.clock = std::make_shared<orvane::platform::host::HostClock>();
    env.mainLoop = loop;
    env.http = std::make_shared<orvane::platform::host::CurlHttpClient>();
    env.host = std::make_shared<tallymere::MacHostInfo>(std::make_shared<orvane::sim::SimSystemInfo>(),
                                                        std::make_shared<orvane::sim::SimBundle>());
    return tallymere::Tallymere::make(c, env);
  }

  LoopbackHttpServer server;
  std::shared_ptr<orvane::sim::SimMainLoop> loop = std::make_shared<orvane::sim::SimMainLoop>();
  std::shared_ptr<orvane::sim::SimFileSystem> files = std::make_shared<orvane::sim::SimFileSystem>(
      std::make_unique<orvane::platform::host::PosixFileSystem>());
};

// Polls every 2 ms; returns true at once if nothing is pending, and false only once the deadline
// has passed with events still queued.
bool waitUntilEmpty(tallymere::Tallymere& client, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (client.pendingEventCount() > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Each track timed on its own; batches of 100 fill and upload (through the queue file and
// curl) while the caller keeps tracking.
void BM_TrackWhileUploading(benchmark::State& state) {
  Rig rig;
  auto client = rig.make(100);
  std::vector<double> micros;
  // Reserved up front so that no reallocation of the samples falls between two timed tracks.
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  tallymere::Properties props{{"screen", "Built-in Retina Display"}, {"ratio", 1.6}, {"count", 3}};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    client->track("orvane_enable", props);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  // Sorted samples give the percentiles by index: of 100000 tracks, p50 is sample 50000 and p99
  // sample 99000.
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  // Counted before the shutdown below, so uploads that shutdown itself sends are left out.
  state.counters["uploads"] = static_cast<double>(rig.server.requestCount());
  client->shutdown(10s);
}
BENCHMARK(BM_TrackWhileUploading)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// A backlog drained to the service: batches follow each other 0.5 s apart, so the batch size
// sets the rate.
void BM_DrainBacklog(benchmark::State& state) {
  const auto batchSize = state.range(0);
  // Five batches of backlog: a batch size of 100 queues 500 events.
  const auto backlog = batchSize * 5;
  double seconds = 0;
  for (auto _ : state) {
    Rig rig;
    auto client = rig.make(backlog + 1);  // no batch-size flush while filling
    for (std::int64_t i = 0; i < backlog; ++i) client->track("orvane_enable");
    // The first client is shut down and released before the second is made on the same queue file.
    client->shutdown(10s);
    client.reset();
    client = rig.make(batchSize);  // the same queue file, now with the batch size to measure
    // Only the drain is timed: from the flush to an empty queue.
    const auto start = std::chrono::steady_clock::now();
    client->flush();
    if (!waitUntilEmpty(*client, 60s)) state.SkipWithError("the backlog did not drain");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // With UseManualTime this figure, not the wall time of the whole iteration, is what the
    // library reports.
    state.SetIterationTime(seconds);
  }
  // Taken from the last iteration, the only one with Iterations(1): 500 events drained in 2.5 s
  // give 200.
  state.counters["events_per_s"] = static_cast<double>(backlog) / seconds;
}
BENCHMARK(BM_DrainBacklog)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

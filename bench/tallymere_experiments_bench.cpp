// Tallymere experiments: what a variant lookup costs the caller, with server assignments and
// with local bucketing, against the in-memory store and the preference file the host uses.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "Platform/Host/JsonFilePreferences.h"
#include "Platform/Sim/InMemoryPreferences.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimSystem.h"
#include "Tallymere/Bucketing.h"
#include "Tallymere/InMemoryEventStorage.h"
#include "Tallymere/Tallymere.h"

namespace {

// Never answers: the benchmarks resolve from caches and inline definitions.
class SilentService final : public tallymere::NetworkClientProtocol {
 public:
  void sendEvents(std::vector<tallymere::TLMEvent>, tallymere::TLMEventContext,
                  tallymere::SendEventsCompletion) override {}
  void fetchExperiments(std::string, std::optional<std::string>, tallymere::ExperimentsCompletion) override {}
  void fetchExperimentConfigs(tallymere::ExperimentConfigsCompletion) override {}
};

orvane::platform::Bytes bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

enum class Store { memory, file };

struct Rig {
  explicit Rig(Store store) {
    if (store == Store::memory) {
      prefs = std::make_shared<orvane::sim::InMemoryPreferences>();
    } else {
      folder = std::filesystem::temp_directory_path() /
               ("tallymere-exp-bench-" + std::to_string(std::random_device{}()));
      std::filesystem::create_directories(folder);
      prefs = std::make_shared<orvane::platform::host::JsonFilePreferences>(folder / "prefs.json");
    }
    prefs->set("TLM_anonymousId", "$anon_0123456789ab");
  }
  ~Rig() {
    client.reset();
    prefs.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  void start(tallymere::TLMExperimentMode mode, std::vector<tallymere::TLMExperimentConfig> inline_ = {}) {
    tallymere::TLMConfiguration c(
        "phc_live_0123456789abcdefghijklmnopqrstuv",
        tallymere::ServiceSettings::make("https://ingest.example.com", "tallymere-cpp").value());
    c.trackAppLifecycleEvents = false;
    c.flushInterval = 1e6;
    c.maxBatchSize = 1000;
    c.experimentMode = mode;
    c.localExperiments = std::move(inline_);
    tallymere::TallymereEnvironment env;
    env.preferences = prefs;
    env.clock = loop;
    env.mainLoop = loop;
    env.host = std::make_shared<tallymere::MacHostInfo>(std::make_shared<orvane::sim::SimSystemInfo>(),
                                                        std::make_shared<orvane::sim::SimBundle>());
    env.storage = std::make_shared<tallymere::InMemoryEventStorage>(100000);
    env.networkClient = std::make_shared<SilentService>();
    client = tallymere::Tallymere::make(c, env);
  }

  // `count` cached assignments for the current user, and `exposures` earlier exposures of
  // other users on this device.
  void seed(int count, int exposures) {
    nlohmann::json assignments = nlohmann::json::object();
    for (int i = 0; i < count; ++i) assignments["Experiment" + std::to_string(i)] = "variant-b";
    prefs->set("TLM_experimentsCache", bytes(assignments.dump()));
    prefs->set("TLM_experimentsCachedUserId", "$anon_0123456789ab");
    prefs->set("TLM_experimentsFetchedAt", orvane::platform::secondsSince1970(loop->now()));
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < exposures; ++i)
      list.push_back("user-" + std::to_string(i) + "|Experiment0|variant-b");
    prefs->set("TLM_experimentExposures", bytes(list.dump()));
  }

  std::filesystem::path folder;
  std::shared_ptr<orvane::platform::Preferences> prefs;
  std::shared_ptr<orvane::sim::SimMainLoop> loop = std::make_shared<orvane::sim::SimMainLoop>();
  std::shared_ptr<tallymere::Tallymere> client;
};

// The hash alone: SHA-256 of a short text and the index.
void BM_BucketVariant(benchmark::State& state) {
  const std::vector<std::string> variants{"control", "a", "b"};
  const std::string user = "$anon_0123456789ab";
  for (auto _ : state)
    benchmark::DoNotOptimize(tallymere::bucketVariant("checkout-flow-2024", user, variants));
}
BENCHMARK(BM_BucketVariant);

// Server mode, repeated lookup of a known experiment (its exposure already reported): the
// super property is written and the exposure list read every time. Args: cached
// experiments, exposures already on the device, store (0 memory, 1 file).
void BM_ServerLookup(benchmark::State& state) {
  Rig rig(state.range(2) ? Store::file : Store::memory);
  rig.seed(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  rig.start(tallymere::TLMExperimentMode::server);
  rig.client->variantForExperiment("Experiment0");
  for (auto _ : state) benchmark::DoNotOptimize(rig.client->variantForExperiment("Experiment0"));
}
BENCHMARK(BM_ServerLookup)
    ->ArgNames({"experiments", "exposures", "file"})
    ->Args({1, 0, 0})
    ->Args({100, 0, 0})
    ->Args({1, 1000, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1000, 1});

// An experiment without a variant: the default, nothing written.
void BM_ServerLookupMiss(benchmark::State& state) {
  Rig rig(Store::memory);
  rig.seed(100, 0);
  rig.start(tallymere::TLMExperimentMode::server);
  for (auto _ : state) benchmark::DoNotOptimize(rig.client->variantForExperiment("Unknown", "control"));
}
BENCHMARK(BM_ServerLookupMiss);

// Local mode: the sticky assignment exists (arg 0), or is removed before every lookup so that
// each one hashes and stores afresh (arg 1).
void BM_LocalLookup(benchmark::State& state) {
  Rig rig(Store::memory);
  rig.start(tallymere::TLMExperimentMode::local,
            {{"exp-checkout", "CheckoutFlow", {"control", "one-page", "two-page"}}});
  rig.client->variantForExperiment("CheckoutFlow");
  const bool fresh = state.range(0) != 0;
  for (auto _ : state) {
    if (fresh) rig.prefs->remove("TLM_localExperimentAssignments");
    benchmark::DoNotOptimize(rig.client->variantForExperiment("CheckoutFlow"));
  }
}
BENCHMARK(BM_LocalLookup)->ArgName("bucketEachTime")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

// Costs of the analytics queue: one stored event at a given queue length (every change
// rewrites the whole queue file), a burst of stores, and the JSON encoding of one event.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "Platform/Host/HostClock.h"
#include "Platform/Host/PosixFileSystem.h"
#include "Tallymere/FileEventStorage.h"
#include "Tallymere/Gzip.h"
#include "Tallymere/InMemoryEventStorage.h"
#include "Tallymere/JSONCoding.h"

namespace {

namespace fs = std::filesystem;
using namespace tallymere;
using orvane::platform::host::HostClock;
using orvane::platform::host::PosixFileSystem;

// A typical event as the client makes it: every field set, three system properties (~490 bytes).
TLMEvent typicalEvent() {
  TLMEvent e(
      "orvane_enable",
      Properties{{"$sdk", "tallymere-cpp"}, {"$device_type", "desktop"}, {"$device_model", "MacBookPro18,1"}},
      orvane::platform::WallTime(std::chrono::milliseconds(1740838029512)));
  e.userId = "$anon_k3j4h5g6f7d8";
  e.sessionId = "9B2F6C1E-3D4A-4E5B-8C7D-0F1A2B3C4D5E";
  e.platform = "macos";
  e.appVersion = "2.3";
  e.appBuildNumber = "231";
  e.osVersion = "14.2.1";
  e.environment = "production";
  e.deviceManufacturer = "Apple";
  e.locale = "en_US";
  e.timezone = "Europe/Berlin";
  return e;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = fs::temp_directory_path() / ("tallymere-bench-" + std::to_string(std::random_device()()));
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

enum class Backing { Memory, File, SyncedFile };

std::unique_ptr<EventStorage> makeStorage(Backing backing, std::int64_t cap, const fs::path& file) {
  if (backing == Backing::Memory) return std::make_unique<InMemoryEventStorage>(cap);
  const auto durability = backing == Backing::SyncedFile ? PosixFileSystem::Durability::Synced
                                                         : PosixFileSystem::Durability::Cached;
  return std::make_unique<FileEventStorage>(cap, std::make_shared<PosixFileSystem>(durability),
                                            std::make_shared<HostClock>(), file);
}

// One store, waited for (the next read waits until it was written), with `n` events queued.
// The cap is n, so every store also drops the oldest: the queue stays at n. Real time: the
// work runs on the storage's thread. File: the platform's default (no flush before the
// rename); SyncedFile: flushed to the disk at every rewrite.
void storeOne(benchmark::State& state, Backing backing) {
  const auto n = state.range(0);
  ScratchFolder folder;
  const auto file = folder.path() / "events.json";
  auto storage = makeStorage(backing, n, file);
  const auto event = typicalEvent();
  for (std::int64_t i = 0; i < n; ++i) storage->store(event);
  storage->eventCount();
  for (auto _ : state) {
    storage->store(event);
    benchmark::DoNotOptimize(storage->eventCount());
  }
  state.SetItemsProcessed(state.iterations());
  if (backing != Backing::Memory) state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}

void BM_StoreOneEvent_File(benchmark::State& state) {
  storeOne(state, Backing::File);
}
void BM_StoreOneEvent_SyncedFile(benchmark::State& state) {
  storeOne(state, Backing::SyncedFile);
}
void BM_StoreOneEvent_Memory(benchmark::State& state) {
  storeOne(state, Backing::Memory);
}
BENCHMARK(BM_StoreOneEvent_File)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_StoreOneEvent_SyncedFile)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_StoreOneEvent_Memory)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// A burst of 100 stores without waiting, then one read: the stores waiting together share
// one rewrite. Reported per event.
void BM_StoreBurstOf100_File(benchmark::State& state) {
  const auto n = state.range(0);
  ScratchFolder folder;
  auto storage = makeStorage(Backing::File, n, folder.path() / "events.json");
  const auto event = typicalEvent();
  for (std::int64_t i = 0; i < n; ++i) storage->store(event);
  storage->eventCount();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) storage->store(event);
    benchmark::DoNotOptimize(storage->eventCount());
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_StoreBurstOf100_File)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_EncodeEvent(benchmark::State& state) {
  const auto event = typicalEvent();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = json::encodeEventText(event);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeEvent);

void BM_DecodeEvent(benchmark::State& state) {
  const auto text = json::encodeEventList({typicalEvent()});
  const auto now = orvane::platform::WallTime(std::chrono::milliseconds(1740838029512));
  for (auto _ : state) benchmark::DoNotOptimize(json::decodeEventList(text, now));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeEvent);

// One upload body of 100 events with its context, encoded and gzipped.
void BM_EncodeAndGzipBatchOf100(benchmark::State& state) {
  const std::vector<TLMEvent> batch(100, typicalEvent());
  TLMEventContext context;
  context.platform = "macos";
  context.userId = "$anon_k3j4h5g6f7d8";
  std::size_t raw = 0, gzipped = 0;
  for (auto _ : state) {
    const auto body = json::encodePayload(batch, context);
    const auto compressed = gzipCompress(body);
    raw = body.size();
    gzipped = compressed ? compressed->size() : 0;
    benchmark::DoNotOptimize(compressed);
  }
  state.SetItemsProcessed(state.iterations() * 100);
  state.counters["raw_bytes"] = static_cast<double>(raw);
  state.counters["gzip_bytes"] = static_cast<double>(gzipped);
}
BENCHMARK(BM_EncodeAndGzipBatchOf100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

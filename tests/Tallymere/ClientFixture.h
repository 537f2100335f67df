#pragma once
// A client on the simulated Mac with a scriptable transport: virtual time for the timer and
// the lifecycle clock, real threads for the flush and storage queues.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/PosixFileSystem.h"
#include "Platform/Sim/InMemoryPreferences.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimSystem.h"
#include "Tallymere/InMemoryEventStorage.h"
#include "Tallymere/Tallymere.h"

namespace tallymere::testing {

using namespace std::chrono_literals;

inline const std::string kKey = "phc_live_0123456789abcdefghijklmnopqrstuv";

// Waits in real time until `done` holds; the limit only bounds a hang.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Records every upload and answers it with the next scripted result (success when none is
// scripted). A held transport keeps its answers until `release`.
class FakeTransport final : public NetworkClientProtocol {
 public:
  struct Upload {
    std::vector<TLMEvent> events;
    TLMEventContext context;
    std::chrono::steady_clock::time_point at;
  };

  void sendEvents(std::vector<TLMEvent> events, TLMEventContext context,
                  SendEventsCompletion completion) override {
    Result<void> result;
    {
      std::lock_guard lock(mutex_);
      uploads_.push_back({events, context, std::chrono::steady_clock::now()});
      if (!script_.empty()) {
        result = script_.front();
        script_.pop_front();
      }
      if (hold_) {
        held_.emplace_back(std::move(completion), result);
        return;
      }
    }
    completion(result);
  }
  void fetchExperiments(std::string, std::optional<std::string>, ExperimentsCompletion) override {}
  void fetchExperimentConfigs(ExperimentConfigsCompletion) override {}

  void script(Result<void> result) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(result));
  }
  void hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void release() {
    std::vector<std::pair<SendEventsCompletion, Result<void>>> held;
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
      held.swap(held_);
    }
    for (auto& [completion, result] : held) completion(result);
  }
  std::vector<Upload> uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
  }
  std::size_t uploadCount() const {
    std::lock_guard lock(mutex_);
    return uploads_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Upload> uploads_;
  std::deque<Result<void>> script_;
  bool hold_ = false;
  std::vector<std::pair<SendEventsCompletion, Result<void>>> held_;
};

// Collects the one result of a flush.
class FlushOutcome {
 public:
  FlushCompletion callback() {
    return [this](Result<void> result) {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(result));
      changed_.notify_all();
    };
  }
  Result<void> wait() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 5s, [&] { return !results_.empty(); })) {
      ADD_FAILURE() << "no flush completion within 5 s";
      return TLMError::invalidResponse();
    }
    return results_.front();
  }
  std::size_t calls() const {
    std::lock_guard lock(mutex_);
    return results_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Result<void>> results_;
};

class ClientFixture : public ::testing::Test {
 protected:
  ClientFixture() { bundle->setInfoString("CFBundleShortVersionString", "2.0"); }
  // A client's last task may still run after the test let it go; the next test starts when it
  // has ended.
  ~ClientFixture() override {
    Tallymere::shutdownShared();
    EXPECT_TRUE(eventually([&] {
      return std::all_of(made.begin(), made.end(), [](const auto& weak) { return weak.expired(); });
    }));
  }

  // Lifecycle events off and a long timer unless a test says otherwise, so that the queue
  // holds only what the test tracks.
  TLMConfiguration configuration() const {
    TLMConfiguration c(kKey, ServiceSettings::make("https://ingest.example.com", "tallymere-cpp").value());
    c.enableDebugLogging = true;
    c.trackAppLifecycleEvents = false;
    c.flushInterval = 3600;
    return c;
  }

  TallymereEnvironment environment() {
    TallymereEnvironment env;
    env.preferences = prefs;
    env.files = files;
    env.clock = loop;
    env.mainLoop = loop;
    env.host = host;
    // A client may finish a task after the test has let it go: the sink must outlive the fixture.
    env.debugSink = [log = debugLog](std::string_view line) { log->add(line); };
    env.storage = storage;
    env.networkClient = transport;
    return env;
  }

  std::shared_ptr<Tallymere> make(std::optional<TLMConfiguration> c = std::nullopt) {
    auto client = Tallymere::make(c ? *c : configuration(), environment());
    loop->runReady();  // schedules the flush timer
    made.push_back(client);
    return client;
  }

  std::vector<TLMEvent> queued() { return storage->fetchEvents(100000); }

  bool logged(std::string_view line) const { return debugLog->contains("[Tallymere] " + std::string(line)); }

  std::shared_ptr<orvane::sim::SimMainLoop> loop = std::make_shared<orvane::sim::SimMainLoop>();
  std::shared_ptr<orvane::sim::InMemoryPreferences> prefs =
      std::make_shared<orvane::sim::InMemoryPreferences>();
  std::shared_ptr<orvane::sim::SimFileSystem> files = std::make_shared<orvane::sim::SimFileSystem>(
      std::make_unique<orvane::platform::host::PosixFileSystem>());
  std::shared_ptr<orvane::sim::SimSystemInfo> system = std::make_shared<orvane::sim::SimSystemInfo>();
  std::shared_ptr<orvane::sim::SimBundle> bundle = std::make_shared<orvane::sim::SimBundle>();
  std::shared_ptr<MacHostInfo> host = std::make_shared<MacHostInfo>(system, bundle);
  std::shared_ptr<InMemoryEventStorage> storage = std::make_shared<InMemoryEventStorage>(10000);
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  struct DebugLines {
    void add(std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
    }
    bool contains(const std::string& line) const {
      std::lock_guard lock(mutex);
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t count(const std::string& line) const {
      std::lock_guard lock(mutex);
      return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    void clear() {
      std::lock_guard lock(mutex);
      lines.clear();
    }
    mutable std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<DebugLines> debugLog = std::make_shared<DebugLines>();
  std::vector<std::weak_ptr<Tallymere>> made;
};

}  // namespace tallymere::testing

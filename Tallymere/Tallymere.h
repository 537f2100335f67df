#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Platform/Files.h"
#include "Platform/Http.h"
#include "Platform/MainLoop.h"
#include "Platform/Preferences.h"
#include "Platform/Time.h"
#include "Tallymere/AnyCodable.h"
#include "Tallymere/DebugLog.h"
#include "Tallymere/EventStorage.h"
#include "Tallymere/ExperimentsWaiter.h"
#include "Tallymere/HostInfo.h"
#include "Tallymere/NetworkClient.h"
#include "Tallymere/Result.h"
#include "Tallymere/SerialQueue.h"
#include "Tallymere/TLMConfiguration.h"
#include "Tallymere/TLMError.h"

namespace tallymere {

// Who an identified user is, as far as the application tells.
struct UserProfile {
  std::optional<std::string> email;
  std::optional<std::string> name;
};

// The result of one flush, on the flush queue.
using FlushCompletion = std::function<void(Result<void>)>;

// What a client needs from its host. Everything but the overrides is required.
struct TallymereEnvironment {
  // The application's preferences store: the fifteen "TLM_" keys live beside its own.
  std::shared_ptr<orvane::platform::Preferences> preferences;
  std::shared_ptr<orvane::platform::FileSystem> files;
  std::shared_ptr<const orvane::platform::Clock> clock;
  // Runs the periodic flush timer.
  std::shared_ptr<orvane::platform::MainLoop> mainLoop;
  std::shared_ptr<orvane::platform::HttpClient> http;
  std::shared_ptr<const HostInfo> host;
  // Debug lines go here instead of standard output.
  DebugSink debugSink;
  // The HTTP client's time-out for one request.
  orvane::platform::Ticks requestTimeout = std::chrono::seconds(60);
  // When an upload has not answered after this long it counts as a network error, so that a
  // transport that never calls back cannot hold the in-flight flag for the rest of the run.
  orvane::platform::Ticks uploadDeadline = std::chrono::seconds(75);
  // Overrides: another queue than the file at its default location, another transport.
  std::shared_ptr<EventStorage> storage;
  std::shared_ptr<NetworkClientProtocol> networkClient;
};

// The analytics client: validates usage events, adds identity, device facts and super
// properties, queues them on disk and uploads them in batches. One process-wide instance
// lives behind `configure` / `shared()` and the entry points of `tallymere::global`; tests
// may also make their own with `make`.
//
// Threads: every public operation may be called from any thread (the application calls them
// on its main loop). Flushes and upload results run on the serial flush queue; the store runs
// on the storage's own thread; the flush timer fires on the main loop.
class Tallymere : public std::enable_shared_from_this<Tallymere> {
 public:
  // A new client, fully started (lifecycle event, experiments, timer).
  static std::shared_ptr<Tallymere> make(TLMConfiguration configuration, TallymereEnvironment environment);
  ~Tallymere();

  Tallymere(const Tallymere&) = delete;
  Tallymere& operator=(const Tallymere&) = delete;

  // --- the process-wide instance
  // Replaces the shared client. The previous one is shut down first (bounded), so that its
  // pending writes are in the queue file before the new client reads it.
  static std::shared_ptr<Tallymere> configure(TLMConfiguration configuration,
                                              TallymereEnvironment environment);
  // With the build's service settings; none (and no shared client) when the build has none.
  static std::shared_ptr<Tallymere> configure(std::string apiKey, TallymereEnvironment environment);
  static std::shared_ptr<Tallymere> shared();
  // Shuts the shared client down (see `shutdown`) and leaves none. For quitting, and for tests.
  static void shutdownShared(orvane::platform::Ticks bound = std::chrono::seconds(2));

  // --- tracking (this is what the application uses)
  void track(std::string_view name, std::optional<Properties> properties = std::nullopt);
  static bool validateEventName(std::string_view name);
  Properties systemProperties() const;

  // --- flush and lifecycle
  void flush(FlushCompletion completion = {});
  std::int64_t pendingEventCount();
  // The host calls these when the application resigns or regains active status.
  void appWillResignActive();
  void appDidBecomeActive();
  // Stops the timer and every new upload, lets a batch in flight finish (at most `bound`) and
  // waits until every event tracked so far is in the queue file. Afterwards the client drops
  // whatever it is asked to do. Returns false when the bound cut the wait short.
  bool shutdown(orvane::platform::Ticks bound);

  // --- identity, opt-out, super properties
  void identify(const std::string& userId, const std::optional<UserProfile>& profile = std::nullopt);
  void sendIdentifyEvent(const std::string& userId, const std::optional<std::string>& email,
                         const std::optional<std::string>& name);
  static std::string identifyHash(std::string_view userId, const std::optional<std::string>& email,
                                  const std::optional<std::string>& name);
  void reset(bool clearAnonymousId = false);
  void resetIdentity();
  std::string resetAnonymousId();
  void startNewSession();
  void optOut();
  void optIn();
  bool isOptedOut() const;
  void clearPendingEvents();
  void setSuperProperty(const std::string& key, AnyCodable value);
  void setSuperProperties(const Properties& properties);
  void removeSuperProperty(const std::string& key);
  void clearSuperProperties();
  Properties superProperties() const;

  // --- experiments
  // The variant of the experiment for the current user, or `defaultVariant` when none is
  // known yet. Never waits. A found variant becomes the super property
  // "$experiment_<snake-case name>" and its first exposure for this user is reported once.
  std::optional<std::string> variantForExperiment(const std::string& name,
                                                  std::optional<std::string> defaultVariant = std::nullopt);
  // Blocks the caller until the experiments have been resolved once (by a cache, an answer, a
  // failure or local definitions) or `timeoutSeconds` have passed. Negative and not-a-number
  // count as 0; infinity waits without a deadline.
  void ready(double timeoutSeconds);
  // "ButtonColor" -> "button_color", "checkout-flow next" -> "checkout_flow_next".
  static std::string snakeCaseKey(std::string_view name);

  // --- read-outs
  const TLMConfiguration& configuration() const { return configuration_; }
  std::optional<std::string> userId() const;
  std::string anonymousId() const;
  std::string sessionId() const;

 private:
  Tallymere(TLMConfiguration configuration, TallymereEnvironment environment);
  void start();

  // Experiments arrive with their own issue. These are the two places where the client
  // starts resolving them (construction, and opt-in after an opted-out start) and refreshes
  // them for a new user (identify).
  void startExperiments();
  void experimentsUserChanged();

  using Assignments = std::map<std::string, std::string>;
  using Waiters = std::vector<std::shared_ptr<ExperimentsWaiter>>;
  void loadServerExperiments();
  void fetchServerExperiments();
  void handleExperimentsResult(Result<Assignments> result, std::uint64_t generation, const std::string& user);
  void loadLocalExperimentConfigs();
  void fetchLocalExperimentConfigs();
  void applyLocalExperimentConfigs(const std::vector<TLMExperimentConfig>& configs);
  void handleExperimentConfigsResult(Result<std::vector<TLMExperimentConfig>> result,
                                     std::uint64_t generation);
  void applyOptedOutExperimentConfigs();
  std::optional<std::string> localVariant(const std::string& name);
  void trackExposure(const std::string& name, const std::string& variant);
  // Under experimentsLock_: marks the experiments resolved and hands out the waiters, which
  // the caller resumes after releasing the lock.
  [[nodiscard]] Waiters markExperimentsLoadedLocked();
  std::string currentUserId() const;
  // Lets go of a client on its flush queue rather than on a transport's completion thread, so
  // that the last reference never ends where the transport cannot be destroyed.
  static void releaseOnFlushQueue(std::shared_ptr<Tallymere> self);
  std::optional<std::vector<TLMExperimentConfig>> cachedLocalExperimentConfigs() const;
  // True when the date stored under `key` is missing or at least an hour old.
  bool cacheNeedsRefresh(std::string_view key) const;

  void performFlush(FlushCompletion completion);
  void handleFlushResult(std::uint64_t batch, Result<void> result);
  void trackInstallOrUpdate();
  void startFlushTimer();
  void stopFlushTimer();
  TLMEventContext batchContext() const;
  void setUserId(std::optional<std::string> userId);
  void changeSuperProperties(const std::function<void(Properties&)>& change);
  bool isShutDown() const { return shutDown_.load(); }

  const TLMConfiguration configuration_;
  TallymereEnvironment env_;
  DebugLog debug_;
  std::shared_ptr<EventStorage> storage_;
  std::shared_ptr<NetworkClientProtocol> networkClient_;

  std::mutex timerMutex_;
  std::shared_ptr<orvane::platform::Timer> flushTimer_;
  std::optional<orvane::platform::Ticks> lastBackgroundedTime_;  // under timerMutex_

  std::mutex experimentsLock_;
  Assignments assignedVariants_;                                       // server mode
  std::map<std::string, TLMExperimentConfig> localExperimentConfigs_;  // local mode, by name
  bool experimentsLoaded_ = false;
  Waiters experimentsWaiters_;
  std::uint64_t experimentsFetchGeneration_ = 0;
  bool experimentsLoadSkipped_ = false;
  // Exposure entries known to be in the stored list. The list only grows, so a hit here spares
  // re-reading it at every lookup.
  std::unordered_set<std::string> knownExposures_;

  mutable std::mutex identityLock_;
  std::optional<std::string> userId_;
  std::string anonymousId_;
  std::string sessionId_;

  mutable std::mutex optOutLock_;
  bool isOptedOut_ = false;

  std::mutex superPropertiesLock_;

  // Flush queue only: the batch in flight.
  struct InFlight {
    std::uint64_t id = 0;
    std::vector<TLMEvent> events;
    FlushCompletion completion;
  };
  bool isFlushing_ = false;
  std::uint64_t batchSequence_ = 0;
  InFlight inFlight_;

  // Shutdown: set once; the waiters learn of the batch's end through flushIdle_.
  std::atomic<bool> shutDown_{false};
  std::mutex flushStateMutex_;
  std::condition_variable flushIdle_;
  bool batchOutstanding_ = false;  // under flushStateMutex_; mirrors isFlushing_

  // Last member: destroyed first, so no task of it outlives the fields above. Completions
  // that arrive from other threads hold it weakly, never the client.
  std::shared_ptr<SerialQueue> flushQueue_;
};

// The static entry points: each reaches the shared client; without one it does nothing and
// returns the neutral value (false, none, an empty dictionary).
namespace global {
void track(std::string_view name, std::optional<Properties> properties = std::nullopt);
void identify(const std::string& userId, const std::optional<UserProfile>& profile = std::nullopt);
void flush();
void optOut();
void optIn();
bool isOptedOut();
std::optional<std::string> resetAnonymousId();
void reset(bool clearAnonymousId = false);
void setSuperProperty(const std::string& key, AnyCodable value);
void setSuperProperties(const Properties& properties);
void removeSuperProperty(const std::string& key);
void clearSuperProperties();
Properties superProperties();
std::optional<std::string> variantForExperiment(const std::string& name,
                                                std::optional<std::string> defaultVariant = std::nullopt);
void ready(double timeoutSeconds);
}  // namespace global

}  // namespace tallymere

// Flushes, their results, the lifecycle events and shutting a client down.
#include <algorithm>
#include <cmath>
#include <future>

#include "Tallymere/Tallymere.h"

namespace tallymere {

namespace {

constexpr auto kDrainSpacing = std::chrono::milliseconds(500);
constexpr auto kMinimumAway = std::chrono::seconds(5);

// The full initialiser keeps flushInterval at 1 s or more; a value assigned afterwards is
// taken as it is, so the timer makes it safe where it is used. Below 1 s (0 or negative would
// fire without pause, not-a-number has no period) it runs at 1 s, the initialiser's own floor.
// Above a year, infinity included, it runs yearly: in effect never, and a longer period would
// pass the range of the clock's ticks (about 292 years) and wrap.
orvane::platform::Ticks timerInterval(double seconds) {
  constexpr double kShortest = 1.0;
  constexpr double kLongest = 365.0 * 24 * 3600;
  if (std::isnan(seconds) || seconds < kShortest) seconds = kShortest;
  seconds = std::min(seconds, kLongest);
  return std::chrono::duration_cast<orvane::platform::Ticks>(std::chrono::duration<double>(seconds));
}

bool dropsBatch(TLMError::Kind kind) {
  // The service will never accept these events: sending them again would only repeat the answer.
  return kind == TLMError::Kind::badRequest || kind == TLMError::Kind::forbidden ||
         kind == TLMError::Kind::unauthorized;
}

}  // namespace

void Tallymere::startFlushTimer() {
  env_.mainLoop->post([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || self->isShutDown()) return;
    const auto interval = timerInterval(self->configuration_.flushInterval);
    std::lock_guard lock(self->timerMutex_);
    if (self->flushTimer_) self->flushTimer_->invalidate();
    self->flushTimer_ = self->env_.mainLoop->scheduleRepeating(
        interval, orvane::platform::RunLoopMode::Default, [weak](orvane::platform::Timer&) {
          if (auto client = weak.lock()) client->flush();
        });
  });
}

void Tallymere::flush(FlushCompletion completion) {
  flushQueue_->post([weak = weak_from_this(), completion = std::move(completion)]() mutable {
    if (auto self = weak.lock()) self->performFlush(std::move(completion));
  });
}

std::int64_t Tallymere::pendingEventCount() {
  return storage_->eventCount();
}

void Tallymere::performFlush(FlushCompletion completion) {
  auto done = [&](std::string_view line) {
    debug_(line);
    if (completion) completion(Result<void>::success());
  };
  if (isShutDown()) return done("Shut down - skipping flush");
  if (isOptedOut()) return done("Opted out - skipping flush");
  if (isFlushing_) return done("Already flushing, skipping");
  // A batch size assigned below 1 after construction still sends one event at a time: a fetch
  // of none would leave every event queued for ever while each track asks for a flush.
  auto events = storage_->fetchEvents(std::max<std::int64_t>(configuration_.maxBatchSize, 1));
  if (events.empty()) return done("No events to flush");

  isFlushing_ = true;
  const auto batch = ++batchSequence_;
  {
    std::lock_guard lock(flushStateMutex_);
    batchOutstanding_ = true;
  }
  debug_("Flushing " + std::to_string(events.size()) + " events");
  inFlight_ = InFlight{batch, events, std::move(completion)};

  // The answer only hops onto the flush queue; whichever of it and the deadline comes first
  // settles the batch, the other finds it settled.
  auto settle = [weakQueue = std::weak_ptr<SerialQueue>(flushQueue_), weak = weak_from_this(),
                 batch](Result<void> result) {
    auto queue = weakQueue.lock();
    if (!queue) return;
    queue->post([weak, batch, result = std::move(result)] {
      if (auto self = weak.lock()) self->handleFlushResult(batch, result);
    });
  };
  flushQueue_->postAfter(env_.uploadDeadline,
                         [settle] { settle(TLMError::networkError("No answer from the service in time")); });
  networkClient_->sendEvents(std::move(events), batchContext(), settle);
}

void Tallymere::handleFlushResult(std::uint64_t batch, Result<void> result) {
  if (!isFlushing_ || batch != inFlight_.id) return;  // settled already: a late answer or the deadline
  InFlight settled = std::move(inFlight_);
  inFlight_ = InFlight{};
  isFlushing_ = false;
  const auto count = std::to_string(settled.events.size());
  if (result.ok()) {
    storage_->removeEvents(settled.events);
    debug_("Successfully flushed " + count + " events");
    if (!isShutDown() && storage_->eventCount() >= 1) {
      flushQueue_->postAfter(kDrainSpacing, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->performFlush({});
      });
    }
  } else {
    debug_("Flush failed: " + result.error().description());
    if (dropsBatch(result.error().kind())) {
      storage_->removeEvents(settled.events);
      debug_("Dropped " + count + " events due to client error");
    }
  }
  {
    std::lock_guard lock(flushStateMutex_);
    batchOutstanding_ = false;
  }
  flushIdle_.notify_all();
  if (settled.completion) settled.completion(result);
}

TLMEventContext Tallymere::batchContext() const {
  TLMEventContext context;
  context.platform = env_.host->platform();
  context.appVersion = env_.host->shortVersion();
  context.appBuildNumber = env_.host->buildNumber();
  context.osVersion = env_.host->osVersionString();
  {
    std::lock_guard lock(identityLock_);
    context.userId = userId_ ? *userId_ : anonymousId_;
    context.sessionId = sessionId_;
  }
  context.environment = configuration_.environment;
  if (configuration_.collectDeviceProperties) {
    context.deviceManufacturer = env_.host->deviceManufacturer();
    context.locale = env_.host->localeIdentifier();
    context.timezone = env_.host->timeZoneIdentifier();
  }
  return context;
}

void Tallymere::trackInstallOrUpdate() {
  if (!configuration_.trackAppLifecycleEvents) return;
  const auto version = env_.host->shortVersion();
  if (!version) return;
  auto& prefs = *env_.preferences;
  const auto installed = prefs.exactString("TLM_installedVersion");
  const auto lastOpened = prefs.exactString("TLM_lastOpenedVersion");
  if (!installed) {
    prefs.set("TLM_installedVersion", *version);
    prefs.set("TLM_lastOpenedVersion", *version);
    if (configuration_.existingInstallation) {
      debug_("Seeded lifecycle state for an existing installation at version " + *version);
    } else {
      track("$app_installed", Properties{{"$version", *version}});
      debug_("Tracked $app_installed for version " + *version);
    }
    return;
  }
  if (lastOpened == version) return;
  const std::string previous = lastOpened.value_or("unknown");
  prefs.set("TLM_lastOpenedVersion", *version);
  track("$app_updated", Properties{{"$previous_version", previous}, {"$version", *version}});
  debug_("Tracked $app_updated from " + previous + " to " + *version);
}

void Tallymere::appWillResignActive() {
  debug_("App will resign active - flushing events");
  {
    std::lock_guard lock(timerMutex_);
    lastBackgroundedTime_ = env_.clock->monotonic();
  }
  flush();
}

void Tallymere::appDidBecomeActive() {
  debug_("App did become active");
  orvane::platform::Ticks away{0};
  {
    std::lock_guard lock(timerMutex_);
    if (lastBackgroundedTime_) away = env_.clock->monotonic() - *lastBackgroundedTime_;
    lastBackgroundedTime_.reset();
  }
  if (away >= kMinimumAway && configuration_.trackAppLifecycleEvents) track("$app_opened");
  flush();
}

bool Tallymere::shutdown(orvane::platform::Ticks bound) {
  const bool first = !shutDown_.exchange(true);
  const auto deadline = std::chrono::steady_clock::now() + bound;
  bool inTime = true;
  if (first) {
    debug_("Shutting down");
    stopFlushTimer();
    if (!flushQueue_->isCurrent()) {
      // A flush that began before the flag was set has its batch in flight once this runs.
      auto barrier = std::make_shared<std::promise<void>>();
      auto reached = barrier->get_future();
      flushQueue_->post([barrier] { barrier->set_value(); });
      inTime = reached.wait_until(deadline) == std::future_status::ready;
      {
        std::unique_lock lock(flushStateMutex_);
        inTime = flushIdle_.wait_until(lock, deadline, [&] { return !batchOutstanding_; }) && inTime;
      }
      if (!inTime) {
        // Give the batch up: it stays queued for the next run, and its answer, should it still
        // come, finds it settled and changes nothing.
        auto given = std::make_shared<std::promise<void>>();
        auto givenUp = given->get_future();
        flushQueue_->post([weak = weak_from_this(), given] {
          if (auto self = weak.lock(); self && self->isFlushing_) {
            self->handleFlushResult(self->inFlight_.id, TLMError::networkError("Client shut down"));
          }
          given->set_value();
        });
        givenUp.wait_for(std::chrono::seconds(1));
      }
    }
  }
  // Every change queued so far, and the file write that holds it, has run once this returns.
  storage_->eventCount();
  return inTime;
}

}  // namespace tallymere

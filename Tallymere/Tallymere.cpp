/*
 * Builds, starts and publishes the analytics client, and implements its tracking path. The
 * constructor picks storage and transport, using an override where one is given and a default
 * otherwise, and restores identity and the opt-out choice from preferences. start() then sets the
 * flush timer. It either records the lifecycle event and resolves experiments, or marks
 * experiments resolved as opted out. configure() serialises replacements of the process-wide
 * client, shutting the old one down before the new one reads the queue file. track() merges
 * property sources, stamps identity and host facts, stores the event, and asks for a flush once
 * the stored count reaches the batch size.
 */
#include "Tallymere/Tallymere.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "Tallymere/FileEventStorage.h"
#include "Tallymere/JSONCoding.h"
#include "Tallymere/RandomIdentifiers.h"

namespace tallymere {

namespace {

// The process-wide client and the lock that orders configurations.
std::mutex gSharedMutex;
// Read and written only under gSharedMutex. gConfigureMutex is held for a whole replacement so two
// configure or shutdownShared calls cannot interleave, while shared() takes only the short lock.
std::shared_ptr<Tallymere> gShared;
std::mutex gConfigureMutex;

// A previous client gets this long to finish its batch and writes when it is replaced.
constexpr auto kReplacementDrain = std::chrono::seconds(5);

}  // namespace

// --- construction

Tallymere::Tallymere(TLMConfiguration configuration, TallymereEnvironment environment)
    : configuration_(std::move(configuration)),
      env_(std::move(environment)),
      debug_(configuration_.enableDebugLogging, env_.debugSink),
      flushQueue_(std::make_shared<SerialQueue>("com.tallymere.flush")) {
  // The default file storage gets the configured cap on stored events; an overriding storage
  // brings its own limits.
  storage_ = env_.storage
                 ? env_.storage
                 : std::make_shared<FileEventStorage>(configuration_.maxStoredEvents, env_.files, env_.clock);
  if (env_.networkClient) {
    networkClient_ = env_.networkClient;
  } else {
    NetworkClient::Options options;
    options.requestTimeout = env_.requestTimeout;
    options.debugSink = env_.debugSink;
    networkClient_ =
        std::make_shared<NetworkClient>(configuration_, env_.http, env_.host, env_.clock, std::move(options));
  }

  // preferences is required in the environment and is dereferenced without a check.
  auto& prefs = *env_.preferences;
  userId_ = prefs.exactString("TLM_userId");
  if (auto stored = prefs.exactString("TLM_anonymousId")) {
    anonymousId_ = *stored;
  } else {
    // Made once and persisted, so the same anonymous id survives later launches until something
    // stores another.
    anonymousId_ = "$anon_" + randomIdString(12);
    prefs.set("TLM_anonymousId", anonymousId_);
  }
  // Each constructed client starts a new session; the session id is never stored.
  sessionId_ = randomUUIDString();
  // A stored choice wins over the default; a stored value that is no Boolean reads as false.
  if (auto stored = prefs.object("TLM_optedOut")) {
    // The key exists but holds no Boolean, for example a text, so the choice reads as false.
    isOptedOut_ = prefs.exactBool("TLM_optedOut").value_or(false);
  } else {
    isOptedOut_ = configuration_.optedOutByDefault;
  }
}

// The timer starts in both branches, so an opted-out client still has its periodic flush
// scheduled.
void Tallymere::start() {
  startFlushTimer();
  // The activation callbacks are entry points the host calls (appWillResignActive,
  // appDidBecomeActive); there is no application object to register with here.
  if (!isOptedOut()) {
    trackInstallOrUpdate();
    startExperiments();
  } else {
    {
      // Nobody waits yet: the client is not published before start() returns.
      std::lock_guard lock(experimentsLock_);
      // With experimentsLoaded_ set, ready() returns at once instead of waiting for a fetch that
      // never happens.
      experimentsLoadSkipped_ = true;
      experimentsLoaded_ = true;
    }
    applyOptedOutExperimentConfigs();
    debug_("Initialized opted out - tracking disabled");
  }
  debug_("Initialized");
}

std::shared_ptr<Tallymere> Tallymere::make(TLMConfiguration configuration, TallymereEnvironment environment) {
  // The constructor is private, so make_shared cannot reach it. The shared_ptr must own the client
  // before start() runs, because track() takes weak_from_this() for its storage callback.
  std::shared_ptr<Tallymere> client(new Tallymere(std::move(configuration), std::move(environment)));
  client->start();
  return client;
}

Tallymere::~Tallymere() {
  stopFlushTimer();
}

void Tallymere::stopFlushTimer() {
  std::shared_ptr<orvane::platform::Timer> timer;
  {
    std::lock_guard lock(timerMutex_);
    // The timer is moved out under the lock and invalidated after it is released. A second call,
    // such as the destructor after shutdown, finds the member empty and returns.
    timer = std::move(flushTimer_);
  }
  if (!timer) return;
  // Timers belong to the main loop; the last holder of a client may be on another thread.
  if (env_.mainLoop->isMainThread()) {
    timer->invalidate();
  } else {
    // The posted closure holds its own reference, so the timer lives until the main loop
    // invalidates it.
    env_.mainLoop->post([timer] { timer->invalidate(); });
  }
}

// --- the process-wide instance

std::shared_ptr<Tallymere> Tallymere::configure(TLMConfiguration configuration,
                                                TallymereEnvironment environment) {
  // Held across shutdown, construction and publication. A concurrent shared() in the meantime
  // returns null rather than a client being replaced.
  std::lock_guard configuring(gConfigureMutex);
  std::shared_ptr<Tallymere> previous;
  {
    std::lock_guard lock(gSharedMutex);
    previous = std::move(gShared);
  }
  // The previous client's writes reach the file before the new client reads it.
  if (previous) previous->shutdown(kReplacementDrain);
  // Drops this function's reference before the new client exists. Other holders may still keep the
  // old client alive.
  previous.reset();
  auto client = make(std::move(configuration), std::move(environment));
  std::lock_guard lock(gSharedMutex);
  gShared = client;
  return client;
}

std::shared_ptr<Tallymere> Tallymere::configure(std::string apiKey, TallymereEnvironment environment) {
  const auto& service = ServiceSettings::fromBuild();
  // Without build settings, no client is made and the current shared client, if any, stays in
  // place.
  if (!service.ok()) return nullptr;
  return configure(TLMConfiguration(std::move(apiKey), service.value()), std::move(environment));
}

std::shared_ptr<Tallymere> Tallymere::shared() {
  std::lock_guard lock(gSharedMutex);
  return gShared;
}

// Unlike configure, this leaves no shared client afterwards. The old client is shut down before
// gConfigureMutex is released.
void Tallymere::shutdownShared(orvane::platform::Ticks bound) {
  std::lock_guard configuring(gConfigureMutex);
  std::shared_ptr<Tallymere> previous;
  {
    std::lock_guard lock(gSharedMutex);
    previous = std::move(gShared);
  }
  if (previous) previous->shutdown(bound);
}

// --- identity read-outs

std::optional<std::string> Tallymere::userId() const {
  std::lock_guard lock(identityLock_);
  return userId_;
}

std::string Tallymere::anonymousId() const {
  std::lock_guard lock(identityLock_);
  return anonymousId_;
}

std::string Tallymere::sessionId() const {
  std::lock_guard lock(identityLock_);
  return sessionId_;
}

bool Tallymere::isOptedOut() const {
  std::lock_guard lock(optOutLock_);
  return isOptedOut_;
}

// --- tracking

bool Tallymere::validateEventName(std::string_view name) {
  // By hand rather than with a regular expression: "$" of most engines also matches before a
  // final line break, which would let "Load\n" through.
  if (name.empty() || name.size() > 255) return false;
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto isWordChar = [&](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; };
  std::size_t i = 0;
  // One leading "$" is allowed for reserved names such as "$experiment_exposure". A second "$", or
  // one anywhere later, fails.
  if (name[i] == '$') ++i;
  if (i >= name.size() || !isLetter(name[i])) return false;
  for (++i; i < name.size(); ++i) {
    // Examples: "my event" passes; "my  event" fails because the first space is followed by a
    // space; "event " fails at the trailing space; "9lives" fails at the first letter check.
    if (name[i] == ' ') {
      // Exactly one space, then at least one word character.
      if (i + 1 >= name.size() || !isWordChar(name[i + 1])) return false;
    } else if (!isWordChar(name[i])) {
      return false;
    }
  }
  return true;
}

Properties Tallymere::systemProperties() const {
  Properties props;
  // A wrapper name set in the configuration replaces the SDK identifier as "$sdk".
  props["$sdk"] = configuration_.wrapperName.value_or(configuration_.sdkIdentifier());
  if (configuration_.collectDeviceProperties) {
    props["$device_type"] = "desktop";
    // The hardware model is preferred and the machine name is the fallback; with neither,
    // "$device_model" is left out.
    if (auto model = env_.host->hardwareModel()) {
      props["$device_model"] = *model;
    } else if (auto machine = env_.host->machine()) {
      props["$device_model"] = *machine;
    }
  }
  return props;
}

void Tallymere::track(std::string_view name, std::optional<Properties> properties) {
  // Shutdown is checked before opt-out, so a shut-down client logs the shutdown reason whichever
  // state it is in.
  if (isShutDown()) {
    debug_("Shut down - dropping event: " + std::string(name));
    return;
  }
  if (isOptedOut()) {
    debug_("Opted out - dropping event: " + std::string(name));
    return;
  }
  if (!validateEventName(name)) {
    debug_("Invalid event name: " + std::string(name));
    return;
  }
  // Later sources win: system properties over the caller's over the context provider's over
  // the super properties.
  Properties merged = superProperties();
  if (configuration_.contextProvider) {
    for (auto& [key, value] : configuration_.contextProvider())
      merged.insert_or_assign(key, std::move(value));
  }
  if (properties) {
    for (auto& [key, value] : *properties) merged.insert_or_assign(key, std::move(value));
  }
  for (auto& [key, value] : systemProperties()) merged.insert_or_assign(key, std::move(value));

  TLMEvent event(std::string(name),
                 merged.empty() ? std::nullopt : std::optional<Properties>(std::move(merged)),
                 env_.clock->now());
  {
    std::lock_guard lock(identityLock_);
    // Events of a user who was never identified carry the anonymous id as their user id.
    event.userId = userId_ ? *userId_ : anonymousId_;
    event.sessionId = sessionId_;
  }
  // Host facts are set on every event; locale, time zone and manufacturer only when device
  // properties are collected.
  event.platform = env_.host->platform();
  event.appVersion = env_.host->shortVersion();
  event.appBuildNumber = env_.host->buildNumber();
  event.osVersion = env_.host->osVersionString();
  event.environment = configuration_.environment;
  if (configuration_.collectDeviceProperties) {
    event.deviceManufacturer = env_.host->deviceManufacturer();
    event.locale = env_.host->localeIdentifier();
    event.timezone = env_.host->timeZoneIdentifier();
  }
  const auto batchSize = configuration_.maxBatchSize;
  // The callback receives the stored count. With maxBatchSize 50, a count of 49 does nothing and
  // 50 or more requests a flush. It holds the client weakly, so a client destroyed before the
  // store finishes gets no flush.
  storage_->store(std::move(event), [weak = weak_from_this(), batchSize](std::int64_t count) {
    if (count < batchSize) return;
    if (auto self = weak.lock()) self->flush();
  });
  debug_("Tracked event: " + std::string(name));
}

// --- static entry points

namespace global {

void track(std::string_view name, std::optional<Properties> properties) {
  // Each entry point takes its own reference to the shared client, so a concurrent configure
  // cannot destroy the client during the call.
  if (auto client = Tallymere::shared()) client->track(name, std::move(properties));
}
void identify(const std::string& userId, const std::optional<UserProfile>& profile) {
  if (auto client = Tallymere::shared()) client->identify(userId, profile);
}
void flush() {
  if (auto client = Tallymere::shared()) client->flush();
}
void optOut() {
  if (auto client = Tallymere::shared()) client->optOut();
}
void optIn() {
  if (auto client = Tallymere::shared()) client->optIn();
}
bool isOptedOut() {
  auto client = Tallymere::shared();
  return client && client->isOptedOut();
}
std::optional<std::string> resetAnonymousId() {
  if (auto client = Tallymere::shared()) return client->resetAnonymousId();
  return std::nullopt;
}
void reset(bool clearAnonymousId) {
  if (auto client = Tallymere::shared()) client->reset(clearAnonymousId);
}
void setSuperProperty(const std::string& key, AnyCodable value) {
  if (auto client = Tallymere::shared()) client->setSuperProperty(key, std::move(value));
}
void setSuperProperties(const Properties& properties) {
  if (auto client = Tallymere::shared()) client->setSuperProperties(properties);
}
void removeSuperProperty(const std::string& key) {
  if (auto client = Tallymere::shared()) client->removeSuperProperty(key);
}
void clearSuperProperties() {
  if (auto client = Tallymere::shared()) client->clearSuperProperties();
}
Properties superProperties() {
  if (auto client = Tallymere::shared()) return client->superProperties();
  return {};
}
std::optional<std::string> variantForExperiment(const std::string& name,
                                                std::optional<std::string> defaultVariant) {
  if (auto client = Tallymere::shared()) return client->variantForExperiment(name, std::move(defaultVariant));
  return defaultVariant;
}
void ready(double timeoutSeconds) {
  if (auto client = Tallymere::shared()) client->ready(timeoutSeconds);
}

}  // namespace global

}  // namespace tallymere

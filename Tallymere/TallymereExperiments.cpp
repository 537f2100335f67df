// Experiments: server assignments with their cache, local definitions with deterministic
// bucketing, exposure reports and the wait for the first resolution.
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <nlohmann/json.hpp>

#include "Platform/BoundedJson.h"
#include "Platform/Unicode.h"
#include "Tallymere/Bucketing.h"
#include "Tallymere/JSONCoding.h"
#include "Tallymere/Tallymere.h"

namespace tallymere {

namespace {

// Caches older than this are refreshed in the background while they keep serving.
constexpr double kCacheRefreshSeconds = 3600;

// The assignments cache is valid only together with the user id it was fetched for, which is
// stored under the third key.
constexpr std::string_view kAssignmentsCacheKey = "TLM_experimentsCache";
constexpr std::string_view kAssignmentsFetchedAtKey = "TLM_experimentsFetchedAt";
constexpr std::string_view kAssignmentsUserKey = "TLM_experimentsCachedUserId";
constexpr std::string_view kConfigsCacheKey = "TLM_localExperimentConfigsCache";
constexpr std::string_view kConfigsFetchedAtKey = "TLM_localExperimentConfigsFetchedAt";
constexpr std::string_view kLocalAssignmentsKey = "TLM_localExperimentAssignments";
constexpr std::string_view kExposuresKey = "TLM_experimentExposures";

using orvane::platform::Bytes;
using orvane::platform::Preferences;

// Lists and dictionaries are kept in the store as compact JSON data, like the super properties.
std::optional<nlohmann::json> storedJson(const Preferences& prefs, std::string_view key) {
  // Only a byte value counts. A text, number or other stored type gives none, exactly as a missing
  // key does.
  const auto stored = prefs.object(key);
  const auto* bytes = stored ? std::get_if<Bytes>(&*stored) : nullptr;
  if (!bytes) return std::nullopt;
  // A discarded value means the bytes did not parse as JSON within the bounds; callers treat it as
  // no cache.
  auto parsed = orvane::platform::parseBoundedJson(*bytes);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

void storeJson(Preferences& prefs, std::string_view key, const nlohmann::json& value) {
  // Invalid UTF-8 is repaired rather than refused, so this encoding cannot fail.
  const auto text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  prefs.set(key, Bytes(text.begin(), text.end()));
}

// A JSON object whose values are all texts; anything else is none.
std::optional<std::map<std::string, std::string>> textDictionary(const std::optional<nlohmann::json>& json) {
  if (!json || !json->is_object()) return std::nullopt;
  std::map<std::string, std::string> result;
  for (const auto& [key, value] : json->items()) {
    // One non-text value rejects the whole object: {"a":"x","b":1} gives none, not {"a":"x"}.
    if (!value.is_string()) return std::nullopt;
    result.emplace(key, value.get<std::string>());
  }
  return result;
}

nlohmann::json toJson(const std::map<std::string, std::string>& dictionary) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : dictionary) object[key] = value;
  return object;
}

// The definitions keyed by name; the first of a name wins.
std::map<std::string, TLMExperimentConfig> byName(const std::vector<TLMExperimentConfig>& configs) {
  std::map<std::string, TLMExperimentConfig> result;
  // emplace leaves an existing entry in place, so of two definitions named "checkout" the earlier
  // one is kept.
  for (const auto& config : configs) result.emplace(config.name, config);
  return result;
}

void resumeAll(const std::vector<std::shared_ptr<ExperimentsWaiter>>& waiters) {
  for (const auto& waiter : waiters) waiter->resume();
}

// White space as regular expressions of the platform's engine know it: tab, line feed, form
// feed, carriage return and every Unicode separator.
bool isSeparator(UChar32 c) {
  // The hyphen is added to the white space so that runs like "a - b" collapse into a single "_".
  if (c == '-' || c == '\t' || c == '\n' || c == '\f' || c == '\r') return true;
  const auto type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// The code point at `i` of valid UTF-8; moves `i` past it.
UChar32 nextCodePoint(std::string_view text, std::size_t& i) {
  // Expects valid UTF-8, which snakeCaseKey guarantees by repairing first. For "é" (0xC3 0xA9):
  // one trailing byte, 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  const int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  UChar32 c = lead & (0x3F >> trailing);
  // Stops at the end of the text, so a sequence cut short there yields the bits read so far.
  for (int k = 0; k < trailing && i < text.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  return c;
}

}  // namespace

// --- the two hooks of the client

void Tallymere::startExperiments() {
  if (isShutDown()) return;  // a client that was shut down sends no more requests
  if (configuration_.experimentMode == TLMExperimentMode::server) {
    loadServerExperiments();
  } else {
    loadLocalExperimentConfigs();
  }
}

void Tallymere::experimentsUserChanged() {
  if (configuration_.experimentMode == TLMExperimentMode::server) {
    fetchServerExperiments();
  } else {
    // Local buckets are keyed by experiment id, not by user, so an identify leaves the stored
    // assignments as they are.
    debug_("Local experiment mode: keeping sticky assignments after identify");
  }
}

// --- shared steps

Tallymere::Waiters Tallymere::markExperimentsLoadedLocked() {
  experimentsLoaded_ = true;
  Waiters waiters;
  // The swap empties the list, so each waiter is handed out by exactly one call; later calls
  // return an empty list.
  waiters.swap(experimentsWaiters_);
  return waiters;
}

std::string Tallymere::currentUserId() const {
  std::lock_guard lock(identityLock_);
  return userId_ ? *userId_ : anonymousId_;
}

void Tallymere::releaseOnFlushQueue(std::shared_ptr<Tallymere> self) {
  const auto queue = self->flushQueue_;
  // The posted closure owns the reference. When it runs on the flush queue, reset() may destroy
  // the client there; the lambda is mutable so it can reset its capture.
  queue->post([self = std::move(self)]() mutable { self.reset(); });
}

bool Tallymere::cacheNeedsRefresh(std::string_view key) const {
  const auto stored = env_.preferences->object(key);
  if (!stored) return true;
  double fetchedAt = 0;
  // The fetch date is seconds since 1970, stored as a double or a whole number; any other stored
  // type forces a refresh.
  if (const auto* seconds = std::get_if<double>(&*stored)) {
    fetchedAt = *seconds;
  } else if (const auto* whole = std::get_if<std::int64_t>(&*stored)) {
    fetchedAt = static_cast<double>(*whole);
  } else {
    return true;
  }
  // Fetched 1000 seconds ago gives 1000 < 3600, which is fresh; fetched 3600 or more seconds ago
  // asks for a refresh.
  const double age = orvane::platform::secondsSince1970(env_.clock->now()) - fetchedAt;
  // A date in the future counts as fresh; not-a-number compares false and refreshes.
  return !(age < kCacheRefreshSeconds);
}

// --- server mode

void Tallymere::loadServerExperiments() {
  const auto user = currentUserId();
  std::optional<Assignments> cache;
  // After identify switches to another id, the cached user no longer matches, so the cache is
  // ignored and a fetch is made.
  if (env_.preferences->exactString(kAssignmentsUserKey) == user) {
    cache = textDictionary(storedJson(*env_.preferences, kAssignmentsCacheKey));
  }
  if (!cache) {
    // No usable cache: waiters stay blocked until the fetch answers or fails.
    fetchServerExperiments();
    return;
  }
  const auto count = cache->size();
  Waiters waiters;
  {
    std::lock_guard lock(experimentsLock_);
    assignedVariants_ = std::move(*cache);
    waiters = markExperimentsLoadedLocked();
  }
  // Waiters are resumed after experimentsLock_ is released, so their callbacks never run under it.
  resumeAll(waiters);
  debug_("Loaded " + std::to_string(count) + " experiments from cache");
  // A stale cache keeps serving right away; the fetch only replaces it when it succeeds.
  if (cacheNeedsRefresh(kAssignmentsFetchedAtKey)) fetchServerExperiments();
}

void Tallymere::fetchServerExperiments() {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(experimentsLock_);
    // Each fetch takes the next generation. An answer whose generation is no longer the latest is
    // counted as resolution, but its map is discarded.
    generation = ++experimentsFetchGeneration_;
  }
  std::string user;
  std::string anonymous;
  {
    std::lock_guard lock(identityLock_);
    anonymous = anonymousId_;
    // Both the effective user and the anonymous id are sent; they are equal while no user is
    // identified.
    user = userId_ ? *userId_ : anonymousId_;
  }
  networkClient_->fetchExperiments(user, anonymous,
                                   [weak = weak_from_this(), generation, user](Result<Assignments> result) {
                                     auto self = weak.lock();
                                     if (!self) return;
                                     self->handleExperimentsResult(std::move(result), generation, user);
                                     // Runs after the result is handled, so the client outlives
                                     // handleExperimentsResult even if this was the last
                                     // reference.
                                     releaseOnFlushQueue(std::move(self));
                                   });
}

void Tallymere::handleExperimentsResult(Result<Assignments> result, std::uint64_t generation,
                                        const std::string& user) {
  // Failure still marks experiments resolved, so ready() returns, and the previous assignments
  // stay as they were.
  if (!result.ok()) {
    Waiters waiters;
    {
      std::lock_guard lock(experimentsLock_);
      waiters = markExperimentsLoadedLocked();
    }
    resumeAll(waiters);
    // What is known keeps serving; the next construction, opt-in or new user asks again.
    debug_("Failed to fetch experiments: " + result.error().description());
    return;
  }
  auto assignments = std::move(result).value();
  const auto count = std::to_string(assignments.size());
  bool current = false;
  Waiters waiters;
  {
    std::lock_guard lock(experimentsLock_);
    // A stale answer still marks experiments loaded and wakes the waiters; only the map update and
    // the cache write are skipped.
    current = generation == experimentsFetchGeneration_;
    if (current) assignedVariants_ = assignments;
    waiters = markExperimentsLoadedLocked();
  }
  resumeAll(waiters);
  if (!current) {
    // A later fetch (a new user) has started: this map belongs to someone else.
    debug_("Ignored stale experiments response for user " + user);
    return;
  }
  auto& prefs = *env_.preferences;
  // The cache, its date and its user are written together, so a later load matches these
  // assignments to this user.
  storeJson(prefs, kAssignmentsCacheKey, toJson(assignments));
  prefs.set(kAssignmentsFetchedAtKey, orvane::platform::secondsSince1970(env_.clock->now()));
  prefs.set(kAssignmentsUserKey, user);
  debug_("Cached " + count + " experiment assignments");
  debug_("Fetched " + count + " experiment assignments");
}

// --- local mode

std::optional<std::vector<TLMExperimentConfig>> Tallymere::cachedLocalExperimentConfigs() const {
  const auto json = storedJson(*env_.preferences, kConfigsCacheKey);
  if (!json || !json->is_array()) return std::nullopt;
  std::vector<TLMExperimentConfig> configs;
  for (const auto& element : *json) {
    auto config = json::decodeExperimentConfig(element);
    if (!config) return std::nullopt;
    configs.push_back(std::move(*config));
  }
  return configs;
}

void Tallymere::loadLocalExperimentConfigs() {
  // Inline definitions win. No cache is read and nothing is fetched or written.
  const auto& inline_ = configuration_.localExperiments;
  if (!inline_.empty()) {
    applyLocalExperimentConfigs(inline_);
    debug_("Loaded " + std::to_string(inline_.size()) + " inline local experiment configs");
    return;
  }
  if (auto cache = cachedLocalExperimentConfigs()) {
    applyLocalExperimentConfigs(*cache);
    debug_("Loaded " + std::to_string(cache->size()) + " experiment configs from cache");
    // Cached definitions resolve experiments at once; a refresh follows only when the stored date
    // is at least an hour old.
    if (cacheNeedsRefresh(kConfigsFetchedAtKey)) fetchLocalExperimentConfigs();
    return;
  }
  fetchLocalExperimentConfigs();
}

void Tallymere::fetchLocalExperimentConfigs() {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(experimentsLock_);
    // Shares the generation counter with server fetches, so whichever fetch started last is the
    // current one.
    generation = ++experimentsFetchGeneration_;
  }
  networkClient_->fetchExperimentConfigs(
      [weak = weak_from_this(), generation](Result<std::vector<TLMExperimentConfig>> result) {
        auto self = weak.lock();
        if (!self) return;
        self->handleExperimentConfigsResult(std::move(result), generation);
        releaseOnFlushQueue(std::move(self));
      });
}

void Tallymere::applyLocalExperimentConfigs(const std::vector<TLMExperimentConfig>& configs) {
  auto named = byName(configs);
  Waiters waiters;
  {
    std::lock_guard lock(experimentsLock_);
    localExperimentConfigs_ = std::move(named);
    waiters = markExperimentsLoadedLocked();
  }
  resumeAll(waiters);
}

void Tallymere::handleExperimentConfigsResult(Result<std::vector<TLMExperimentConfig>> result,
                                              std::uint64_t generation) {
  if (!result.ok()) {
    Waiters waiters;
    {
      std::lock_guard lock(experimentsLock_);
      waiters = markExperimentsLoadedLocked();
    }
    resumeAll(waiters);
    debug_("Failed to fetch experiment configs: " + result.error().description());
    return;
  }
  const auto& configs = result.value();
  const auto count = std::to_string(configs.size());
  bool current = false;
  Waiters waiters;
  {
    std::lock_guard lock(experimentsLock_);
    current = generation == experimentsFetchGeneration_;
    // Only the current answer replaces the definitions, keyed by name with the first duplicate
    // kept.
    if (current) localExperimentConfigs_ = byName(configs);
    waiters = markExperimentsLoadedLocked();
  }
  resumeAll(waiters);
  if (!current) {
    debug_("Ignored stale experiment configs response");
    return;
  }
  nlohmann::json list = nlohmann::json::array();
  // Stored in the encoded form that cachedLocalExperimentConfigs decodes. If one element fails to
  // decode, the whole cache is dropped.
  for (const auto& config : configs) list.push_back(nlohmann::json(json::encodeExperimentConfig(config)));
  storeJson(*env_.preferences, kConfigsCacheKey, list);
  env_.preferences->set(kConfigsFetchedAtKey, orvane::platform::secondsSince1970(env_.clock->now()));
  debug_("Cached " + count + " experiment configs");
  debug_("Fetched " + count + " experiment configs");
}

void Tallymere::applyOptedOutExperimentConfigs() {
  // Server assignments wait for opt-in; local definitions need no request.
  if (configuration_.experimentMode != TLMExperimentMode::local) return;
  const auto& inline_ = configuration_.localExperiments;
  if (!inline_.empty()) {
    applyLocalExperimentConfigs(inline_);
    debug_("Opted out - applied " + std::to_string(inline_.size()) +
           " inline local experiment configs (no fetch)");
  } else if (auto cache = cachedLocalExperimentConfigs()) {
    applyLocalExperimentConfigs(*cache);
    debug_("Opted out - applied " + std::to_string(cache->size()) + " cached experiment configs (no fetch)");
  }
}

std::optional<std::string> Tallymere::localVariant(const std::string& name) {
  const auto user = currentUserId();
  std::optional<std::string> logLine;
  std::optional<std::string> variant;
  {
    // The sticky assignments' read-modify-write happens under the lock as a whole.
    std::lock_guard lock(experimentsLock_);
    const auto found = localExperimentConfigs_.find(name);
    if (found == localExperimentConfigs_.end()) return std::nullopt;
    const auto& config = found->second;
    // Read from preferences on each first lookup; a missing or malformed entry starts an empty
    // map.
    auto assignments =
        textDictionary(storedJson(*env_.preferences, kLocalAssignmentsKey)).value_or(Assignments{});
    // Sticky by config id, not by name: the first bucket a user got for an id is returned from
    // then on.
    if (const auto sticky = assignments.find(config.id); sticky != assignments.end()) return sticky->second;
    // When bucketing yields no variant, nothing is stored and the caller falls back to its
    // default.
    variant = bucketVariant(config.id, user, config.variants);
    if (!variant) return std::nullopt;
    assignments[config.id] = *variant;
    storeJson(*env_.preferences, kLocalAssignmentsKey, toJson(assignments));
    logLine = "Locally bucketed '" + name + "' (" + config.id + ") into variant '" + *variant + "'";
  }
  // Logged after the lock is released. logLine is always set on this path, because every earlier
  // exit returns inside the block.
  debug_(*logLine);
  return variant;
}

// --- lookups, exposures, the wait

std::optional<std::string> Tallymere::variantForExperiment(const std::string& name,
                                                           std::optional<std::string> defaultVariant) {
  std::optional<std::string> variant;
  if (configuration_.experimentMode == TLMExperimentMode::server) {
    std::lock_guard lock(experimentsLock_);
    if (const auto found = assignedVariants_.find(name); found != assignedVariants_.end())
      variant = found->second;
  } else {
    variant = localVariant(name);
  }
  // A default is returned as-is: it sets no super property and reports no exposure.
  if (!variant) return defaultVariant;
  // For example, "ButtonColor" with variant "blue" sets "$experiment_button_color" to "blue".
  setSuperProperty("$experiment_" + snakeCaseKey(name), *variant);
  debug_("Variant '" + *variant + "' for experiment '" + name + "' set as super property");
  trackExposure(name, *variant);
  return variant;
}

void Tallymere::trackExposure(const std::string& name, const std::string& variant) {
  if (isOptedOut()) {
    debug_("Opted out - skipping $experiment_exposure for '" + name + "'");
    return;
  }
  // The entry joins user, experiment and variant. A new user or a changed variant makes a new
  // entry, and with it a new exposure report.
  const auto entry = currentUserId() + "|" + name + "|" + variant;
  {
    std::lock_guard lock(experimentsLock_);
    // A hit in memory skips reading the stored list entirely.
    if (knownExposures_.contains(entry)) return;
    auto stored = storedJson(*env_.preferences, kExposuresKey);
    nlohmann::json list = nlohmann::json::array();
    if (stored && stored->is_array()) {
      for (auto& element : *stored) {
        // Non-text elements are skipped, and so are absent from the list written back below.
        if (!element.is_string()) continue;
        if (element.get_ref<const std::string&>() == entry) {
          // The entry was stored by an earlier run; it is remembered here so later lookups stop
          // re-reading the list.
          knownExposures_.insert(entry);
          return;
        }
        list.push_back(std::move(element));
      }
    }
    list.push_back(entry);
    storeJson(*env_.preferences, kExposuresKey, list);
    knownExposures_.insert(entry);
  }
  // Tracked after the lock is released, because track() runs its own checks and takes other locks.
  track("$experiment_exposure", Properties{{"$experiment_name", name}, {"$variant", variant}});
  debug_("Tracked $experiment_exposure for '" + name + "' variant '" + variant + "'");
}

void Tallymere::ready(double timeoutSeconds) {
  {
    std::lock_guard lock(experimentsLock_);
    // Fast path: once experiments are resolved they stay resolved, so no waiter is needed.
    if (experimentsLoaded_) return;
  }
  struct Wake {
    std::mutex mutex;
    std::condition_variable resumed;
    bool done = false;
  };
  // Shared with the waiter's closure, so a resume that comes late still finds the mutex and flag
  // alive.
  auto wake = std::make_shared<Wake>();
  auto waiter = std::make_shared<ExperimentsWaiter>([wake] {
    std::lock_guard lock(wake->mutex);
    wake->done = true;
    wake->resumed.notify_all();
  });
  {
    std::lock_guard lock(experimentsLock_);
    // Checked again under the lock: a resolution between the first check and here would never
    // resume this waiter.
    if (experimentsLoaded_) return;
    experimentsWaiters_.push_back(waiter);
  }
  // Not-a-number and negatives are 0; beyond a century is no deadline at all (and keeps the
  // conversion to clock ticks from overflowing).
  const double seconds = timeoutSeconds > 0 ? timeoutSeconds : 0;
  {
    std::unique_lock lock(wake->mutex);
    if (seconds > 3.2e9) {
      wake->resumed.wait(lock, [&] { return wake->done; });
    } else {
      // The predicate guards against spurious wake-ups and against a resume that came before the
      // wait began.
      wake->resumed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return wake->done; });
    }
  }
  // The time-out's resume: does nothing when the resolution came first. A timed-out waiter
  // leaves the list at once, so that a host that waits often while nothing resolves does not
  // make it grow.
  waiter->resume();
  std::lock_guard lock(experimentsLock_);
  // Erases by pointer. If a resolution already took this waiter from the list, nothing is removed.
  std::erase(experimentsWaiters_, waiter);
}

std::string Tallymere::snakeCaseKey(std::string_view name) {
  // Repaired first so that nextCodePoint always reads complete, valid sequences.
  const std::string text = orvane::platform::repairUtf8(name);
  std::string out;
  out.reserve(text.size() + 8);
  bool inSeparatorRun = false;
  bool ascii = true;
  for (std::size_t i = 0; i < text.size();) {
    const auto start = i;
    const UChar32 c = nextCodePoint(text, i);
    // Runs of hyphens and white space become one "_".
    if (isSeparator(c)) {
      // "checkout-flow next" has two separate separators and yields "checkout_flow_next"; "a - b"
      // yields "a_b".
      if (!inSeparatorRun) out += '_';
      inSeparatorRun = true;
      continue;
    }
    inSeparatorRun = false;
    if (c >= 'A' && c <= 'Z') {
      // "_" before every ASCII capital, which is then lower-cased.
      out += '_';
      // Each capital is split off on its own: "HTTPCode" becomes "_h_t_t_p_code", then
      // "h_t_t_p_code" once the leading "_" is removed.
      out += static_cast<char>(c - 'A' + 'a');
      continue;
    }
    // Non-ASCII letters get no "_" in front of them and are copied as they are, for example "Élan"
    // stays "Élan" here.
    if (c >= 0x80) ascii = false;
    out.append(text, start, i - start);
  }
  // ICU runs only when non-ASCII was seen; ASCII capitals are already lower-cased, so "Élan" ends
  // up as "élan".
  if (!ascii) {
    // Full Unicode lower-casing, independent of the user's locale.
    std::string lowered;
    icu::UnicodeString::fromUTF8(out).toLower(icu::Locale::getRoot()).toUTF8String(lowered);
    out = std::move(lowered);
  }
  // Only one leading "_" is removed, the one added by a first capital or separator: "ButtonColor"
  // becomes "button_color", and " x" becomes "x".
  if (!out.empty() && out.front() == '_') out.erase(0, 1);
  return out;
}

}  // namespace tallymere

// Identity, opt-out and the persistent super properties.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "Platform/BoundedJson.h"
#include "Tallymere/JSONCoding.h"
#include "Tallymere/RandomIdentifiers.h"
#include "Tallymere/Tallymere.h"

namespace tallymere {

namespace {

// Age, in seconds (one day), after which an $identify event with unchanged details is sent again;
// sendIdentifyEvent compares it with the stored timestamp.
constexpr double kIdentifyRefreshSeconds = 86400;
constexpr std::string_view kSuperPropertiesKey = "TLM_superProperties";

// The stored JSON form of a value; false when the value has none (a date, a number that is
// not finite), in which case nothing is written.
bool toJson(const AnyCodable& value, nlohmann::json& out) {
  // Recurses through lists and maps; a false from any nested element returns at once and
  // propagates up, leaving out partly filled, which the caller then discards.
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          out = nullptr;
        } else if constexpr (std::is_same_v<T, double>) {
          // Infinity and NaN have no JSON number form, so the whole value is refused rather than
          // stored altered.
          if (!std::isfinite(v)) return false;
          out = v;
        } else if constexpr (std::is_same_v<T, PropertyList>) {
          out = nlohmann::json::array();
          for (const auto& element : v) {
            nlohmann::json item;
            if (!toJson(element, item)) return false;
            out.push_back(std::move(item));
          }
        } else if constexpr (std::is_same_v<T, Properties>) {
          out = nlohmann::json::object();
          for (const auto& [key, element] : v) {
            // out[key] creates the member before the element is converted, so a failing element
            // leaves a stray entry; the false result makes the caller drop the whole object
            // anyway.
            if (!toJson(element, out[key])) return false;
          }
        } else if constexpr (std::is_same_v<T, UnsupportedValue>) {
          return false;
        } else {
          // Every other alternative of the variant goes through nlohmann's own conversion.
          out = v;
        }
        return true;
      },
      value.value());
}

// A missing key, a stored value that is not bytes, or JSON that is not an object all yield an
// empty map. Members that fail to decode are skipped one by one, so a single bad entry does not
// lose the rest.
Properties readSuperProperties(const orvane::platform::Preferences& prefs) {
  Properties result;
  auto stored = prefs.object(kSuperPropertiesKey);
  const auto* bytes = stored ? std::get_if<orvane::platform::Bytes>(&*stored) : nullptr;
  if (!bytes) return result;
  auto parsed = orvane::platform::parseBoundedJson(*bytes);
  if (!parsed.is_object()) return result;
  for (const auto& [key, element] : parsed.items()) {
    auto decoded = json::decodeValue(element);
    if (decoded.ok()) result.insert_or_assign(key, std::move(decoded).value());
  }
  return result;
}

}  // namespace

// The cached id is updated under identityLock_ before it is persisted; nullopt removes the stored
// key instead of writing an empty string.
void Tallymere::setUserId(std::optional<std::string> userId) {
  {
    std::lock_guard lock(identityLock_);
    userId_ = userId;
  }
  if (userId) {
    env_.preferences->set("TLM_userId", *userId);
  } else {
    env_.preferences->remove("TLM_userId");
  }
}

void Tallymere::identify(const std::string& userId, const std::optional<UserProfile>& profile) {
  if (isShutDown()) return;
  if (isOptedOut()) {
    debug_("Opted out - ignoring identify");
    return;
  }
  // Read before the change so experimentsUserChanged runs only on a real switch: identify("u1")
  // twice triggers it once.
  const auto previous = this->userId();
  setUserId(userId);
  debug_("Identified user: " + userId);
  if (previous != userId) experimentsUserChanged();
  // A profile with neither email nor name only sets the id and sends no event.
  if (profile && (profile->email || profile->name)) sendIdentifyEvent(userId, profile->email, profile->name);
}

void Tallymere::sendIdentifyEvent(const std::string& userId, const std::optional<std::string>& email,
                                  const std::optional<std::string>& name) {
  auto& prefs = *env_.preferences;
  const auto hash = identifyHash(userId, email, name);
  // Debounce: send when the hash differs from the stored one (or none is stored), or when the
  // timestamp is missing, not a double, or older than a day.
  const bool hashChanged = prefs.exactString("TLM_identifyHash") != hash;
  bool expired = true;
  if (auto stored = prefs.object("TLM_identifyTimestamp")) {
    if (const auto* seconds = std::get_if<double>(&*stored)) {
      // A clock set backwards gives a negative age, which counts as not expired.
      const double age = orvane::platform::secondsSince1970(env_.clock->now()) - *seconds;
      expired = age > kIdentifyRefreshSeconds;
    }
  }
  if (!hashChanged && !expired) {
    debug_("Skipping $identify event (debounced)");
    return;
  }
  debug_(std::string("Sending $identify event (hashChanged=") + (hashChanged ? "true" : "false") +
         ", expiredTime=" + (expired ? "true" : "false") + ")");
  Properties props;
  if (email) props["email"] = *email;
  if (name) props["name"] = *name;
  const auto anonymous = anonymousId();
  // Links earlier anonymous events to this user, but only when the anonymous id is non-empty and
  // differs from the user id.
  if (!anonymous.empty() && anonymous != userId) props["$anonymous_id"] = anonymous;
  track("$identify", std::move(props));
  // Hash and time are stored after tracking, so a repeat within a day with the same details is
  // skipped.
  prefs.set("TLM_identifyHash", hash);
  prefs.set("TLM_identifyTimestamp", orvane::platform::secondsSince1970(env_.clock->now()));
}

std::string Tallymere::identifyHash(std::string_view userId, const std::optional<std::string>& email,
                                    const std::optional<std::string>& name) {
  // Fields are joined with "|" and absent ones become empty: user "u", no email, name "N" gives
  // "u||N".
  const std::string joined = std::string(userId) + "|" + email.value_or("") + "|" + name.value_or("");
  // Unsigned arithmetic wraps exactly like the signed 64-bit hash it stands for.
  std::uint64_t h = 0;
  // Base-31 polynomial over the bytes, modulo 2^64. For "ab": 0*31+97 = 97, then 97*31+98 = 3105,
  // written as "c21".
  for (unsigned char byte : joined) h = h * 31 + byte;
  const bool negative = (h >> 63) != 0;
  // A set top bit means negative when read as signed. Two's-complement negation gives the
  // magnitude, printed after "-". For h = 2^63 the magnitude stays 2^63, so the result is
  // "-8000000000000000".
  const std::uint64_t magnitude = negative ? ~h + 1 : h;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  std::uint64_t rest = magnitude;
  // do-while so a zero hash yields "0", not an empty string; prepending puts the most significant
  // digit first.
  do {
    digits.insert(digits.begin(), kHex[rest & 0xF]);
    rest >>= 4;
  } while (rest != 0);
  return negative ? "-" + digits : digits;
}

void Tallymere::resetIdentity() {
  setUserId(std::nullopt);
  env_.preferences->remove("TLM_identifyHash");
  env_.preferences->remove("TLM_identifyTimestamp");
  debug_("Reset user identity");
}

// Clears identity, queued events and super properties, then starts a new session, and only
// optionally replaces the anonymous id; does nothing after shutdown.
void Tallymere::reset(bool clearAnonymousId) {
  if (isShutDown()) return;
  resetIdentity();
  clearPendingEvents();
  clearSuperProperties();
  startNewSession();
  if (clearAnonymousId) resetAnonymousId();
  debug_(std::string("Reset SDK state (clearAnonymousId: ") + (clearAnonymousId ? "true" : "false") + ")");
}

std::string Tallymere::resetAnonymousId() {
  // Persisted first, then cached under identityLock_ for batchContext and sendIdentifyEvent.
  auto id = "$anon_" + randomIdString(12);
  env_.preferences->set("TLM_anonymousId", id);
  {
    std::lock_guard lock(identityLock_);
    anonymousId_ = id;
  }
  // Local experiments bucket the new identity afresh.
  env_.preferences->remove("TLM_localExperimentAssignments");
  debug_("Reset anonymous ID");
  return id;
}

void Tallymere::startNewSession() {
  auto id = randomUUIDString();
  {
    std::lock_guard lock(identityLock_);
    sessionId_ = id;
  }
  debug_("Started new session: " + id);
}

void Tallymere::optOut() {
  {
    std::lock_guard lock(optOutLock_);
    // Set in memory before persisting, so tracking on other threads sees it before the queue is
    // purged.
    isOptedOut_ = true;
  }
  env_.preferences->set("TLM_optedOut", true);
  // A client that was shut down leaves the queue file to its successor.
  if (!isShutDown()) storage_->clear();
  debug_("Opted out of tracking - purged pending events");
}

void Tallymere::optIn() {
  {
    std::lock_guard lock(optOutLock_);
    isOptedOut_ = false;
  }
  env_.preferences->set("TLM_optedOut", false);
  debug_("Opted in to tracking");
  bool load = false;
  {
    std::lock_guard lock(experimentsLock_);
    // Read and cleared under one lock, so a skipped experiments load starts once even if optIn is
    // called repeatedly.
    load = experimentsLoadSkipped_;
    experimentsLoadSkipped_ = false;
  }
  if (load) startExperiments();
}

void Tallymere::clearPendingEvents() {
  if (isShutDown()) return;
  storage_->clear();
  debug_("Cleared all pending events");
}

void Tallymere::changeSuperProperties(const std::function<void(Properties&)>& change) {
  // Read-modify-write under superPropertiesLock_, so concurrent setters do not lose each other's
  // changes.
  std::lock_guard lock(superPropertiesLock_);
  auto props = readSuperProperties(*env_.preferences);
  change(props);
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : props) {
    // One value without a JSON form abandons the whole write: setting a NaN leaves every stored
    // super property unchanged.
    if (!toJson(value, object[key])) return;  // no JSON form: the stored value stays
  }
  // Compact output; invalid UTF-8 in strings is replaced rather than thrown on.
  const auto text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  env_.preferences->set(kSuperPropertiesKey, orvane::platform::Bytes(text.begin(), text.end()));
}

void Tallymere::setSuperProperty(const std::string& key, AnyCodable value) {
  changeSuperProperties([&](Properties& props) { props.insert_or_assign(key, std::move(value)); });
  debug_("Set super property: " + key);
}

void Tallymere::setSuperProperties(const Properties& properties) {
  changeSuperProperties([&](Properties& props) {
    for (const auto& [key, value] : properties) props.insert_or_assign(key, value);
  });
  std::string keys;
  for (const auto& [key, value] : properties) keys += (keys.empty() ? "" : ", ") + key;
  debug_("Set super properties: " + keys);
}

void Tallymere::removeSuperProperty(const std::string& key) {
  changeSuperProperties([&](Properties& props) { props.erase(key); });
  debug_("Removed super property: " + key);
}

void Tallymere::clearSuperProperties() {
  {
    // Locked so the removal cannot interleave with a read-modify-write in changeSuperProperties.
    std::lock_guard lock(superPropertiesLock_);
    env_.preferences->remove(kSuperPropertiesKey);
  }
  debug_("Cleared all super properties");
}

Properties Tallymere::superProperties() const {
  // Decoded afresh from preferences on each call; there is no in-memory copy.
  return readSuperProperties(*env_.preferences);
}

}  // namespace tallymere

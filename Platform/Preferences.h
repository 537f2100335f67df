#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::platform {

using Bytes = std::vector<std::uint8_t>;

// A stored preference. "Absent" is a missing value, never false.
using PrefValue = std::variant<bool, std::int64_t, double, std::string, Bytes>;

// One preferences suite (the standard store or a named suite such as the control mailbox).
// Every read goes to the store afresh; nothing is cached by callers.
class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual std::optional<PrefValue> object(std::string_view key) const = 0;
  virtual void set(std::string_view key, PrefValue value) = 0;
  virtual void remove(std::string_view key) = 0;
  // Every key currently stored (for dumps and tests).
  virtual std::map<std::string, PrefValue> snapshot() const = 0;

  // How a write ended. `pending`: the store cannot take it now (another program holds the
  // suite's lock) and stores it later, after the writes before it; reads see it meanwhile.
  enum class WriteResult { stored, pending, failed };

  // Read-modify-write of one key: `change` receives the stored value (or nullopt) and returns
  // the value to store (nullopt removes the key). Backends that can make this atomic do (the
  // file store does it under its inter-process lock); `change` must not use this suite. A
  // pending change runs on the value stored when it is written, and reads run it on the value
  // they see: it may run several times, so it keeps no reference to the caller's locals and
  // does nothing but compute. A value alone cannot tell a new write of the same value from the
  // one read: a write that must act only on what its caller read is bound to the suite's
  // version instead (updateIfUnchangedSince).
  using Change = std::function<std::optional<PrefValue>(std::optional<PrefValue>)>;
  virtual WriteResult update(std::string_view key, const Change& change);
  // update(), but only while the suite is still the version `stamp` names (a changeStamp()):
  // once anything was written since, the same value again included, nothing is written and
  // `change` does not run. A pending one is decided on the version stored when it is written,
  // and reads leave it out once the suite has changed. Without a stamp of its own, a store
  // compares its changeStamp() first, which is not atomic.
  virtual WriteResult updateIfUnchangedSince(std::string_view stamp, std::string_view key,
                                             const Change& change);
  // Removes the key only while it still holds `expected` (compared by type and value), in one
  // update(), so that a value another writer stored meanwhile stays; with `stamp`, only while
  // the suite is still that version (updateIfUnchangedSince), so that a write made since, even
  // of the same value, stays too. True when it was removed; false when it was kept, could not
  // be written, or waits (pending) to be decided when written.
  bool removeIfUnchanged(std::string_view key, const PrefValue& expected,
                         const std::optional<std::string>& stamp = std::nullopt);

  // What tells one stored version of the suite from another: it changes with every write that
  // changes the suite, this process's or another's (a pending write once it is stored).
  // Nothing when the store cannot tell.
  virtual std::optional<std::string> changeStamp() const { return std::nullopt; }

  // Direct reads with the platform store's coercions: an absent key reads as false, 0 or no
  // text; numbers and Bools convert into each other; a numeric text reads as its number.
  bool boolValue(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;
  double doubleValue(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;  // numbers read as their text
  std::optional<Bytes> data(std::string_view key) const;

  // Exact-type reads (no coercion): the value only when it is stored with that type.
  std::optional<bool> exactBool(std::string_view key) const;
  std::optional<std::string> exactString(std::string_view key) const;

  void set(std::string_view key, bool v) { set(key, PrefValue{v}); }
  void set(std::string_view key, int v) { set(key, PrefValue{std::int64_t{v}}); }
  void set(std::string_view key, std::int64_t v) { set(key, PrefValue{v}); }
  void set(std::string_view key, double v) { set(key, PrefValue{v}); }
  void set(std::string_view key, const char* v) { set(key, PrefValue{std::string(v)}); }
  void set(std::string_view key, std::string v) { set(key, PrefValue{std::move(v)}); }
};

// The store's suites: the standard one and named ones ("com.orvane.shortcuts").
class PreferencesSuites {
 public:
  virtual ~PreferencesSuites() = default;
  virtual Preferences& standard() = 0;
  virtual Preferences& suite(std::string_view name) = 0;
};

// Converts a stored value to T the way a preference-bound property does: a value of the
// wrong type reads as the declared default.
template <class T>
struct PrefCodec;

template <>
struct PrefCodec<bool> {
  static std::optional<bool> decode(const PrefValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    return std::nullopt;
  }
  static PrefValue encode(bool v) { return v; }
};

template <>
struct PrefCodec<std::int64_t> {
  static std::optional<std::int64_t> decode(const PrefValue& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    return std::nullopt;
  }
  static PrefValue encode(std::int64_t v) { return v; }
};

template <>
struct PrefCodec<int> {
  static std::optional<int> decode(const PrefValue& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<int>(*i);
    return std::nullopt;
  }
  static PrefValue encode(int v) { return std::int64_t{v}; }
};

template <>
struct PrefCodec<double> {
  static std::optional<double> decode(const PrefValue& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return std::nullopt;
  }
  static PrefValue encode(double v) { return v; }
};

template <>
struct PrefCodec<std::string> {
  static std::optional<std::string> decode(const PrefValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
  }
  static PrefValue encode(const std::string& v) { return v; }
};

// A preference-bound property: one key of one suite with a declared default. Reads go to
// the store every time.
template <class T, class Codec = PrefCodec<T>>
class PreferenceProperty {
 public:
  PreferenceProperty(Preferences& store, std::string key, T defaultValue)
      : store_(&store), key_(std::move(key)), default_(std::move(defaultValue)) {}

  T get() const {
    if (auto stored = store_->object(key_)) {
      if (auto decoded = Codec::decode(*stored)) return *decoded;
    }
    return default_;
  }
  void set(const T& value) { store_->set(key_, Codec::encode(value)); }
  bool isStored() const { return store_->object(key_).has_value(); }
  const std::string& key() const { return key_; }
  const T& defaultValue() const { return default_; }

 private:
  Preferences* store_;
  std::string key_;
  T default_;
};

}  // namespace orvane::platform

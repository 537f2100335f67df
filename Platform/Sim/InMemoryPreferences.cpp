/*
 * Implements one preferences suite as a map guarded by a mutex, with a write counter that serves
 * as the change stamp. Every public method takes the lock; update and updateIfUnchangedSince both
 * do their work in updateLocked while holding it. The suites object maps names to heap-allocated
 * stores, each created on first request.
 */
#include "Platform/Sim/InMemoryPreferences.h"

#include <utility>

namespace orvane::sim {

using platform::PrefValue;

InMemoryPreferences::InMemoryPreferences(std::map<std::string, PrefValue> initial)
    : values_(std::make_move_iterator(initial.begin()), std::make_move_iterator(initial.end())) {}

std::optional<PrefValue> InMemoryPreferences::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  return std::nullopt;
}

void InMemoryPreferences::set(std::string_view key, PrefValue value) {
  std::lock_guard lock(mutex_);
  // set counts a write even when the value does not change, unlike update.
  ++writes_;
  if (auto it = values_.find(key); it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

void InMemoryPreferences::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    // Removing a key that is not present leaves the stamp unchanged.
    ++writes_;
  }
}

std::optional<std::string> InMemoryPreferences::changeStamp() const {
  std::lock_guard lock(mutex_);
  // The stamp is the write count in decimal, for example "3" after three writes.
  return std::to_string(writes_);
}

std::map<std::string, PrefValue> InMemoryPreferences::snapshot() const {
  std::lock_guard lock(mutex_);
  return {values_.begin(), values_.end()};
}

platform::Preferences::WriteResult InMemoryPreferences::update(std::string_view key, const Change& change) {
  std::lock_guard lock(mutex_);
  return updateLocked(key, change);
}

platform::Preferences::WriteResult InMemoryPreferences::updateIfUnchangedSince(std::string_view stamp,
                                                                               std::string_view key,
                                                                               const Change& change) {
  std::lock_guard lock(mutex_);
  // When the stamp does not match, change is never called and nothing is written, but the result
  // is still stored.
  if (stamp != std::to_string(writes_)) return WriteResult::stored;
  return updateLocked(key, change);
}

platform::Preferences::WriteResult InMemoryPreferences::updateLocked(std::string_view key,
                                                                     const Change& change) {
  auto it = values_.find(key);
  // change sees the current value or nullopt; returning nullopt deletes the key.
  auto next = change(it != values_.end() ? std::optional<PrefValue>(it->second) : std::nullopt);
  if (!next) {
    if (it == values_.end()) return WriteResult::stored;
    values_.erase(it);
  } else if (it != values_.end()) {
    // Storing an equal value counts no write, so the stamp stays the same.
    if (it->second == *next) return WriteResult::stored;
    it->second = std::move(*next);
  } else {
    values_.emplace(std::string(key), std::move(*next));
  }
  ++writes_;
  return WriteResult::stored;
}

void InMemoryPreferences::clear() {
  std::lock_guard lock(mutex_);
  values_.clear();
  // clear counts one write even when the suite is already empty.
  ++writes_;
}

InMemoryPreferences& InMemoryPreferencesSuites::suite(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto it = suites_.find(name);
  if (it == suites_.end()) {
    // Each suite lives on the heap, so returned references stay valid as more suites are added.
    it = suites_.emplace(std::string(name), std::make_unique<InMemoryPreferences>()).first;
  }
  return *it->second;
}

}  // namespace orvane::sim

/*
 * Entries are recorded under one mutex and answered by prefix; inOrder builds on find, with each
 * search starting just past the previous match.
 */
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// The listener is copied under the lock and called after the lock is released, so it never runs
// while the non-recursive mutex is held.
void SimTrace::record(std::string entry) {
  std::function<void(const std::string&)> listener;
  {
    std::lock_guard lock(mutex_);
    if (keepsEntries_) entries_.push_back(entry);
    listener = listener_;
  }
  if (listener) listener(entry);
}

// Turning keeping off also drops what was already kept.
void SimTrace::setKeepsEntries(bool keeps) {
  std::lock_guard lock(mutex_);
  keepsEntries_ = keeps;
  if (!keeps) entries_.clear();
}

void SimTrace::setListener(std::function<void(const std::string&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

std::vector<std::string> SimTrace::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void SimTrace::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::vector<std::string> SimTrace::withPrefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_) {
    if (std::string_view(e).starts_with(prefix)) out.push_back(e);
  }
  return out;
}

std::optional<std::size_t> SimTrace::find(std::string_view prefix, std::size_t from) const {
  std::lock_guard lock(mutex_);
  for (std::size_t i = from; i < entries_.size(); ++i) {
    if (std::string_view(entries_[i]).starts_with(prefix)) return i;
  }
  return std::nullopt;
}

// With entries "a 1", "b", "a 2", the prefixes {"b", "a"} find b at 1 and then a from 2, so the
// result is true; {"b", "b"} is false.
bool SimTrace::inOrder(std::initializer_list<std::string_view> prefixes) const {
  std::size_t from = 0;
  for (auto prefix : prefixes) {
    auto at = find(prefix, from);
    if (!at) return false;
    from = *at + 1;
  }
  return true;
}

}  // namespace orvane::sim

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "Platform/Preferences.h"

namespace orvane::sim {

// One suite of the simulated Mac's preferences store: a map. Safe to use from several threads
// (the analytics storage queue reads from its own).
class InMemoryPreferences final : public platform::Preferences {
 public:
  InMemoryPreferences() = default;
  explicit InMemoryPreferences(std::map<std::string, platform::PrefValue> initial);

  std::optional<platform::PrefValue> object(std::string_view key) const override;
  void set(std::string_view key, platform::PrefValue value) override;
  void remove(std::string_view key) override;
  std::map<std::string, platform::PrefValue> snapshot() const override;
  // Atomic with respect to every other call on this suite.
  WriteResult update(std::string_view key, const Change& change) override;
  WriteResult updateIfUnchangedSince(std::string_view stamp, std::string_view key,
                                     const Change& change) override;
  // A count of the writes.
  std::optional<std::string> changeStamp() const override;

  using platform::Preferences::set;

  void clear();

 private:
  WriteResult updateLocked(std::string_view key, const Change& change);

  mutable std::mutex mutex_;
  std::map<std::string, platform::PrefValue, std::less<>> values_;
  std::uint64_t writes_ = 0;
};

// The simulated store's suites: the standard one and named ones, each created empty on first
// use. References stay valid for the lifetime of this object.
class InMemoryPreferencesSuites final : public platform::PreferencesSuites {
 public:
  InMemoryPreferences& standard() override { return standard_; }
  InMemoryPreferences& suite(std::string_view name) override;

 private:
  InMemoryPreferences standard_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<InMemoryPreferences>, std::less<>> suites_;
};

}  // namespace orvane::sim

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Tallymere/AnyCodable.h"
#include "Tallymere/ServiceSettings.h"

namespace tallymere {

enum class TLMExperimentMode { server, local };

// One experiment definition for local bucketing. JSON form: {"id","name","variants"}.
struct TLMExperimentConfig {
  std::string id;
  std::string name;
  std::vector<std::string> variants;
  bool operator==(const TLMExperimentConfig&) const = default;
};

// Called at every track; its entries join the event's properties.
using ContextProvider = std::function<Properties()>;

// Every setting of the analytics module. Copied by value into each reader; nothing in the
// module changes a configuration after it has been handed over.
class TLMConfiguration {
 public:
  // The project key with every other field at its default. Nothing is clamped.
  TLMConfiguration(std::string apiKey, ServiceSettings service);

  // Every field in declaration order. maxBatchSize is kept within 1...1000, flushInterval at
  // 1.0 s or more (not-a-number becomes 1.0), maxStoredEvents at 100 or more.
  TLMConfiguration(std::string apiKey, ServiceSettings service, std::string environment,
                   std::optional<std::string> bundleId, std::int64_t maxBatchSize, double flushInterval,
                   std::int64_t maxStoredEvents, bool enableDebugLogging, bool trackAppLifecycleEvents,
                   bool existingInstallation, ContextProvider contextProvider,
                   std::optional<std::string> wrapperName, std::optional<std::string> wrapperVersion,
                   TLMExperimentMode experimentMode, std::vector<TLMExperimentConfig> localExperiments,
                   bool optedOutByDefault, bool collectDeviceProperties);

  // The project key: sent with every request, never checked, transformed or logged.
  const std::string& apiKey() const { return apiKey_; }
  const BaseURL& baseURL() const { return service_.baseURL(); }
  const std::string& sdkIdentifier() const { return service_.sdkIdentifier(); }
  const ServiceSettings& service() const { return service_; }

  // Plain fields: an assignment stores the value as it is (the clamps belong to the full
  // initialiser only).
  std::string environment = "production";
  std::optional<std::string> bundleId;
  std::int64_t maxBatchSize = 100;
  double flushInterval = 30.0;
  std::int64_t maxStoredEvents = 10000;
  bool enableDebugLogging = false;
  bool trackAppLifecycleEvents = true;
  bool existingInstallation = false;
  ContextProvider contextProvider;
  std::optional<std::string> wrapperName;
  std::optional<std::string> wrapperVersion;
  TLMExperimentMode experimentMode = TLMExperimentMode::server;
  std::vector<TLMExperimentConfig> localExperiments;
  bool optedOutByDefault = false;
  bool collectDeviceProperties = true;

 private:
  std::string apiKey_;
  ServiceSettings service_;
};

}  // namespace tallymere

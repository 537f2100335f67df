/*
 * Defines the two constructors of a configuration. The short one stores only the key and the
 * service and leaves every plain field at its in-class default. The full one takes every field and
 * bounds the three numeric limits as it stores them.
 */
#include "Tallymere/TLMConfiguration.h"

#include <algorithm>
#include <cmath>

namespace tallymere {

TLMConfiguration::TLMConfiguration(std::string apiKey, ServiceSettings service)
    : apiKey_(std::move(apiKey)), service_(std::move(service)) {}

// Examples: maxBatchSize 0 becomes 1 and 5000 becomes 1000, flushInterval 0.2 becomes 1.0, and
// maxStoredEvents 50 becomes 100. The NaN test is needed because std::max(NaN, 1.0) returns NaN:
// the comparison inside it is false. Positive infinity passes unchanged. The initialisers follow
// declaration order, with apiKey_ and service_ last.
TLMConfiguration::TLMConfiguration(std::string apiKey, ServiceSettings service, std::string environment_,
                                   std::optional<std::string> bundleId_, std::int64_t maxBatchSize_,
                                   double flushInterval_, std::int64_t maxStoredEvents_,
                                   bool enableDebugLogging_, bool trackAppLifecycleEvents_,
                                   bool existingInstallation_, ContextProvider contextProvider_,
                                   std::optional<std::string> wrapperName_,
                                   std::optional<std::string> wrapperVersion_,
                                   TLMExperimentMode experimentMode_,
                                   std::vector<TLMExperimentConfig> localExperiments_,
                                   bool optedOutByDefault_, bool collectDeviceProperties_)
    : environment(std::move(environment_)),
      bundleId(std::move(bundleId_)),
      maxBatchSize(std::clamp<std::int64_t>(maxBatchSize_, 1, 1000)),
      flushInterval(std::isnan(flushInterval_) ? 1.0 : std::max(flushInterval_, 1.0)),
      maxStoredEvents(std::max<std::int64_t>(maxStoredEvents_, 100)),
      enableDebugLogging(enableDebugLogging_),
      trackAppLifecycleEvents(trackAppLifecycleEvents_),
      existingInstallation(existingInstallation_),
      contextProvider(std::move(contextProvider_)),
      wrapperName(std::move(wrapperName_)),
      wrapperVersion(std::move(wrapperVersion_)),
      experimentMode(experimentMode_),
      localExperiments(std::move(localExperiments_)),
      optedOutByDefault(optedOutByDefault_),
      collectDeviceProperties(collectDeviceProperties_),
      apiKey_(std::move(apiKey)),
      service_(std::move(service)) {}

}  // namespace tallymere

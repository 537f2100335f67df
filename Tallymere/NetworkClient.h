#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Http.h"
#include "Platform/Time.h"
#include "Tallymere/DebugLog.h"
#include "Tallymere/HostInfo.h"
#include "Tallymere/Result.h"
#include "Tallymere/TLMConfiguration.h"
#include "Tallymere/TLMError.h"
#include "Tallymere/TLMEvent.h"

namespace tallymere {

inline constexpr std::string_view kSdkVersion = "0.11.0";

using SendEventsCompletion = std::function<void(Result<void>)>;
using ExperimentsCompletion = std::function<void(Result<std::map<std::string, std::string>>)>;
using ExperimentConfigsCompletion = std::function<void(Result<std::vector<TLMExperimentConfig>>)>;

// The module's three requests to the analytics service.
class NetworkClientProtocol {
 public:
  virtual ~NetworkClientProtocol() = default;
  // POST v1/events. Success only on 204.
  virtual void sendEvents(std::vector<TLMEvent> events, TLMEventContext context,
                          SendEventsCompletion completion) = 0;
  // GET v1/experiments?user_id=...&anonymous_id=... Success only on 200 with assignments.
  virtual void fetchExperiments(std::string userId, std::optional<std::string> anonymousId,
                                ExperimentsCompletion completion) = 0;
  // GET v1/experiments/configs. Success only on 200 with definitions.
  virtual void fetchExperimentConfigs(ExperimentConfigsCompletion completion) = 0;
};

// Builds the requests from the configuration and the host's facts, sends them through the
// platform's HTTP client and maps every answer to success or a TLMError. Each completion is
// called exactly once while the client exists: at once on the caller's thread when an upload
// is held back by a 429 back-off, otherwise on the HTTP client's completion thread. An answer
// that arrives after the client is gone is dropped.
class NetworkClient final : public NetworkClientProtocol {
 public:
  struct Options {
    // The whole request, as the platform's time-out.
    orvane::platform::Ticks requestTimeout = std::chrono::seconds(60);
    DebugSink debugSink;  // default: standard output
  };

  NetworkClient(TLMConfiguration configuration, std::shared_ptr<orvane::platform::HttpClient> http,
                std::shared_ptr<const HostInfo> host, std::shared_ptr<const orvane::platform::Clock> clock);
  NetworkClient(TLMConfiguration configuration, std::shared_ptr<orvane::platform::HttpClient> http,
                std::shared_ptr<const HostInfo> host, std::shared_ptr<const orvane::platform::Clock> clock,
                Options options);
  ~NetworkClient() override;

  NetworkClient(const NetworkClient&) = delete;
  NetworkClient& operator=(const NetworkClient&) = delete;

  void sendEvents(std::vector<TLMEvent> events, TLMEventContext context,
                  SendEventsCompletion completion) override;
  void fetchExperiments(std::string userId, std::optional<std::string> anonymousId,
                        ExperimentsCompletion completion) override;
  void fetchExperimentConfigs(ExperimentConfigsCompletion completion) override;

  // "Tallymere/0.11.0 (macOS; OS 15.0)".
  std::string userAgent() const;

  // A "Retry-After" value in seconds: one finite decimal number in the C locale, nothing
  // before or after it. HTTP dates, white space, hexadecimal, infinity and not-a-number are
  // refused (the caller then waits 60 s). Zero and negative values are accepted.
  static std::optional<double> parseRetryAfter(std::string_view text);
  // The message of an error answer: the text member "error" of a JSON object body, else the
  // body itself when it is UTF-8, else "Unknown error" (also for no body). Either text is
  // quoted up to its first 200 characters, then "…": a server's answer may be of any length.
  static std::string errorMessage(const std::optional<std::string>& body);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<orvane::platform::HttpClient> http_;
};

}  // namespace tallymere

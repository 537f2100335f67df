/*
 * Talks to the service through an injected HTTP client: sendEvents posts a batch to v1/events, and
 * the two fetches GET experiment assignments and experiment definitions. What the callbacks need
 * (configuration, host, clock, options, debug log and the rate-limit deadline) lives in a Shared
 * object owned by the client. Each callback reaches Shared only through a weak_ptr, so answers
 * that arrive after the client is gone are dropped. A 429 to an upload sets a monotonic deadline
 * under the mutex, and each sendEvents before that time fails at once with rateLimited, without
 * sending a request.
 */
#include "Tallymere/NetworkClient.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Platform/BoundedJson.h"
#include "Platform/Http.h"
#include "Platform/Unicode.h"
#include "Tallymere/Gzip.h"
#include "Tallymere/JSONCoding.h"

namespace tallymere {

namespace platform = orvane::platform;

namespace {

// Request bodies longer than this many bytes are sent gzip-compressed.
constexpr std::size_t kGzipThreshold = 1024;
// An error answer's text is quoted, in errors and debug lines, up to this many characters.
constexpr std::size_t kQuotedCharacters = 200;
// The back-off used when a 429 has no Retry-After header, or one that does not parse.
constexpr double kDefaultRetryAfterSeconds = 60;
// A back-off is kept as monotonic ticks; beyond this it makes no difference.
constexpr double kLongestBackOffSeconds = 100.0 * 365 * 24 * 3600;

// Tells failure which request an answer belongs to, since it treats 400 and 429 differently for
// uploads.
enum class Request { events, experiments, configs };

// Seconds for a debug line: "60.0", "1.5".
std::string secondsText(double seconds) {
  // to_chars writes the shortest text that reads back to the same double, so 60 becomes "60" and
  // then "60.0". A form with an exponent, or inf or nan, gets no suffix. If to_chars fails, the
  // result is empty.
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, seconds);
  std::string out(text, error == std::errc() ? end : text);
  if (std::isfinite(seconds) && out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string transportDescription(const platform::HttpError& error) {
  // A message from the transport takes precedence over the generic text for its kind. Transport
  // with no message falls through to the final line.
  if (!error.message.empty()) return error.message;
  switch (error.kind) {
    case platform::HttpError::Kind::Timeout:
      return "The request timed out.";
    case platform::HttpError::Kind::InvalidUrl:
    case platform::HttpError::Kind::InsecureUrl:
      return "The URL is not supported.";
    case platform::HttpError::Kind::TooManyRedirects:
      return "Too many redirects.";
    case platform::HttpError::Kind::InvalidRequest:
      return "The request cannot be sent.";
    case platform::HttpError::Kind::ResponseTooLarge:
      return "The response is too large.";
    case platform::HttpError::Kind::Transport:
      break;
  }
  return "The network connection failed.";
}

}  // namespace

struct NetworkClient::Shared {
  TLMConfiguration configuration;
  std::shared_ptr<const HostInfo> host;
  std::shared_ptr<const platform::Clock> clock;
  Options options;
  DebugLog debug;

  // Guards retryAfter, which failure writes from a completion callback and sendEvents reads before
  // each upload.
  std::mutex mutex;
  // Earliest monotonic time of the next upload after a 429 to an upload; never cleared.
  std::optional<platform::Ticks> retryAfter;

  Shared(TLMConfiguration configuration_, std::shared_ptr<const HostInfo> host_,
         std::shared_ptr<const platform::Clock> clock_, Options options_)
      : configuration(std::move(configuration_)),
        host(std::move(host_)),
        clock(std::move(clock_)),
        options(std::move(options_)),
        debug(configuration.enableDebugLogging, options.debugSink) {}

  std::string userAgent() const {
    return "Tallymere/" + std::string(kSdkVersion) + " (" + host->systemName() + "; OS " +
           host->osVersionString() + ")";
  }

  // The back-off of a 429: its Retry-After when that parses, else 60 s.
  static double backOff(const platform::HttpResponse& response) {
    // A header that is empty, an HTTP date or not a finite number falls back to 60 s.
    if (const auto* header = response.header("Retry-After")) {
      if (auto seconds = parseRetryAfter(*header)) return *seconds;
    }
    return kDefaultRetryAfterSeconds;
  }

  // Maps an answer that is not the request's success. Debug lines as the request's kind wants.
  TLMError failure(Request request, const platform::HttpResponse& response) {
    const int status = response.status;
    // A 400 counts as a bad request only for uploads. A 400 to either fetch falls through to
    // unexpectedStatusCode.
    if (status == 400 && request == Request::events) {
      auto message = errorMessage(response.body);
      debug("Bad request: " + message);
      // The raw body is logged only when it is valid UTF-8, quoted to its first 200 characters.
      if (platform::isValidUtf8(response.body)) {
        debug("Response body: " + platform::quotedPrefix(response.body, kQuotedCharacters));
      }
      return TLMError::badRequest(std::move(message));
    }
    if (status == 401) {
      debug("Unauthorized - invalid API key");
      return TLMError::unauthorized();
    }
    if (status == 403) {
      auto message = errorMessage(response.body);
      debug("Forbidden: " + message);
      return TLMError::forbidden(std::move(message));
    }
    if (status == 429) {
      const double seconds = backOff(response);
      // Only an upload's 429 sets the shared deadline, so a rate-limited fetch never blocks later
      // uploads. The clamp bounds a huge or negative Retry-After before the double becomes ticks.
      // A negative value sets a deadline already past, which blocks nothing.
      if (request == Request::events) {
        const double bounded = std::clamp(seconds, -kLongestBackOffSeconds, kLongestBackOffSeconds);
        std::lock_guard lock(mutex);
        retryAfter = clock->monotonic() +
                     std::chrono::duration_cast<platform::Ticks>(std::chrono::duration<double>(bounded));
      }
      // Both the debug line and the error carry the unclamped seconds.
      debug("Rate limited, retry after " + secondsText(seconds) + " seconds");
      return TLMError::rateLimited(seconds);
    }
    if (status >= 500 && status <= 599) {
      auto message = errorMessage(response.body);
      debug("Server error: " + message);
      return TLMError::serverError(status, std::move(message));
    }
    // Everything not handled above, including 3xx codes and the remaining 4xx codes, ends up here.
    debug("Unexpected status code: " + std::to_string(status));
    return TLMError::unexpectedStatusCode(status);
  }

  // Only 204 counts as a delivered batch, so a 200 or any other 2xx goes to failure and comes back
  // as unexpectedStatusCode. count is used only for the debug line.
  Result<void> uploadResult(const platform::HttpResult& result, std::size_t count) {
    if (const auto* error = std::get_if<platform::HttpError>(&result)) {
      auto description = transportDescription(*error);
      debug("Network error: " + description);
      return TLMError::networkError(std::move(description));
    }
    const auto& response = std::get<platform::HttpResponse>(result);
    // A status of zero or below is reported as invalidResponse before any status mapping.
    if (response.status <= 0) return TLMError::invalidResponse();
    if (response.status == 204) {
      debug("Successfully sent " + std::to_string(count) + " events");
      return Result<void>::success();
    }
    return failure(Request::events, response);
  }

  // The common part of both fetches: the transport error, a non-HTTP answer, or a status
  // other than 200. nullopt when the 200 body should be decoded.
  std::optional<TLMError> fetchFailure(Request request, const platform::HttpResult& result,
                                       std::string_view networkErrorLine) {
    if (const auto* error = std::get_if<platform::HttpError>(&result)) {
      auto description = transportDescription(*error);
      debug(std::string(networkErrorLine) + description);
      return TLMError::networkError(std::move(description));
    }
    const auto& response = std::get<platform::HttpResponse>(result);
    if (response.status <= 0) return TLMError::invalidResponse();
    // Fetches succeed only on 200, whereas uploads need 204.
    if (response.status == 200) return std::nullopt;
    return failure(request, response);
  }

  platform::HttpRequest getRequest(std::string url) const {
    platform::HttpRequest request;
    request.method = "GET";
    request.url = std::move(url);
    request.timeout = options.requestTimeout;
    // Fetches authenticate with a bearer header, while uploads send the key in X-TLM-Key.
    request.headers = {
        {"Authorization", "Bearer " + configuration.apiKey(), true},
        {"User-Agent", userAgent(), false},
    };
    return request;
  }
};

NetworkClient::NetworkClient(TLMConfiguration configuration, std::shared_ptr<platform::HttpClient> http,
                             std::shared_ptr<const HostInfo> host,
                             std::shared_ptr<const platform::Clock> clock)
    : NetworkClient(std::move(configuration), std::move(http), std::move(host), std::move(clock), Options{}) {
}

NetworkClient::NetworkClient(TLMConfiguration configuration, std::shared_ptr<platform::HttpClient> http,
                             std::shared_ptr<const HostInfo> host,
                             std::shared_ptr<const platform::Clock> clock, Options options)
    : shared_(std::make_shared<Shared>(std::move(configuration), std::move(host), std::move(clock),
                                       std::move(options))),
      http_(std::move(http)) {}

// Answers still in flight find the shared state gone and are dropped. The HTTP client is held
// here, not in the shared state, so that it is never released on its own completion thread.
NetworkClient::~NetworkClient() = default;

std::string NetworkClient::userAgent() const {
  return shared_->userAgent();
}

void NetworkClient::sendEvents(std::vector<TLMEvent> events, TLMEventContext context,
                               SendEventsCompletion completion) {
  auto& s = *shared_;
  {
    std::unique_lock lock(s.mutex);
    // For example, if a 429 with Retry-After 60 is followed by a send 20 s later, that send fails
    // at once with rateLimited(40.0).
    if (s.retryAfter) {
      const auto now = s.clock->monotonic();
      if (now < *s.retryAfter) {
        const double secondsLeft = std::chrono::duration<double>(*s.retryAfter - now).count();
        // The lock is released before the completion runs, so a completion that calls back into
        // this client does not deadlock on the non-recursive mutex.
        lock.unlock();
        if (completion) completion(TLMError::rateLimited(secondsLeft));
        return;
      }
    }
  }

  const auto& configuration = s.configuration;
  platform::HttpRequest request;
  request.method = "POST";
  request.url = configuration.baseURL().appendingPath("v1/events");
  request.timeout = s.options.requestTimeout;
  const auto osVersion = s.host->osVersionString();
  request.headers = {
      {"Content-Type", "application/json", false},
      {"X-TLM-Key", configuration.apiKey(), true},
      {"User-Agent", s.userAgent(), false},
      {"X-TLM-SDK", configuration.sdkIdentifier(), false},
      {"X-TLM-SDK-Version", std::string(kSdkVersion), false},
      {"X-TLM-Platform", s.host->platform(), false},
      {"X-TLM-Platform-Version", osVersion, false},
  };
  // A bundleId set in the configuration takes precedence over the host's bundle identifier. The
  // header is left out when neither gives one.
  if (auto bundleId = configuration.bundleId ? configuration.bundleId : s.host->bundleIdentifier()) {
    request.headers.push_back({"X-TLM-Bundle-Id", *bundleId, false});
  }
  if (configuration.wrapperName)
    request.headers.push_back({"X-TLM-Wrapper", *configuration.wrapperName, false});
  if (configuration.wrapperVersion) {
    request.headers.push_back({"X-TLM-Wrapper-Version", *configuration.wrapperVersion, false});
  }

  // Encoding is total (see JSONCoding.h): there is no encoding failure to report here.
  request.body = json::encodePayload(events, context);
  bool compressed = false;
  // The body is compressed only above 1024 bytes and only when gzipCompress succeeds. If
  // compression fails, the plain body goes out without a Content-Encoding header.
  if (request.body.size() > kGzipThreshold) {
    if (auto gzipped = gzipCompress(request.body)) {
      request.body = std::move(*gzipped);
      request.headers.push_back({"Content-Encoding", "gzip", false});
      compressed = true;
    }
  }

  s.debug("Sending " + std::to_string(events.size()) + " events to " + request.url);
  // The body is logged only as plain text: a compressed body, or one that is not valid UTF-8, is
  // never written to the debug log.
  if (s.debug.enabled() && !compressed && platform::isValidUtf8(request.body)) {
    s.debug("Request body: " + request.body);
  }

  // The callback holds a weak_ptr to the shared state rather than the client itself, and it
  // captures only the batch size, for the success line.
  http_->send(std::move(request), [weak = std::weak_ptr<Shared>(shared_), count = events.size(),
                                   completion = std::move(completion)](platform::HttpResult result) {
    const auto shared = weak.lock();
    // Once the client is destroyed the answer is dropped, and the completion never runs.
    if (!shared) return;
    auto mapped = shared->uploadResult(result, count);
    if (completion) completion(std::move(mapped));
  });
}

void NetworkClient::fetchExperiments(std::string userId, std::optional<std::string> anonymousId,
                                     ExperimentsCompletion completion) {
  auto& s = *shared_;
  // Both ids are percent-encoded into the query, and anonymous_id is added only when given. The
  // debug line shows the user id unencoded.
  auto url = s.configuration.baseURL().appendingPath("v1/experiments") + "?user_id=" + platform::percentEncoded(userId);
  if (anonymousId) url += "&anonymous_id=" + platform::percentEncoded(*anonymousId);
  s.debug("Fetching experiments for user: " + userId);

  http_->send(s.getRequest(std::move(url)), [weak = std::weak_ptr<Shared>(shared_),
                                             completion =
                                                 std::move(completion)](platform::HttpResult result) {
    const auto shared = weak.lock();
    if (!shared) return;
    auto failure = shared->fetchFailure(Request::experiments, result, "Network error fetching experiments: ");
    if (failure) {
      if (completion) completion(std::move(*failure));
      return;
    }
    // fetchFailure returns nullopt only for an HttpResponse with status 200, so this get cannot
    // throw.
    const auto& body = std::get<platform::HttpResponse>(result).body;
    const auto json = platform::parseBoundedJson(body);
    std::map<std::string, std::string> variants;
    std::string problem;
    // Any shape error makes the whole answer an invalidResponse: one non-text variant discards
    // every assignment already read.
    if (json.is_discarded() || !json.is_object()) {
      problem = "the body is not a JSON object";
    } else if (const auto it = json.find("assigned_variants"); it == json.end() || !it->is_object()) {
      problem = "no \"assigned_variants\" object";
    } else {
      for (const auto& [name, variant] : it->items()) {
        if (!variant.is_string()) {
          problem = "the variant of \"" + name + "\" is not a text";
          break;
        }
        variants.emplace(name, variant.get<std::string>());
      }
    }
    if (!problem.empty()) {
      shared->debug("Failed to decode experiments response: " + problem);
      if (completion) completion(TLMError::invalidResponse());
      return;
    }
    shared->debug("Received " + std::to_string(variants.size()) + " experiment assignments");
    if (completion) completion(std::move(variants));
  });
}

void NetworkClient::fetchExperimentConfigs(ExperimentConfigsCompletion completion) {
  auto& s = *shared_;
  s.debug("Fetching experiment configs");
  http_->send(s.getRequest(s.configuration.baseURL().appendingPath("v1/experiments/configs")),
              [weak = std::weak_ptr<Shared>(shared_),
               completion = std::move(completion)](platform::HttpResult result) {
                const auto shared = weak.lock();
                if (!shared) return;
                auto failure = shared->fetchFailure(Request::configs, result,
                                                    "Network error fetching experiment configs: ");
                if (failure) {
                  if (completion) completion(std::move(*failure));
                  return;
                }
                const auto& body = std::get<platform::HttpResponse>(result).body;
                const auto json = platform::parseBoundedJson(body);
                std::vector<TLMExperimentConfig> configs;
                std::string problem;
                // As with the assignments, one experiment that decodeExperimentConfig rejects
                // fails the whole list, and the configs already read are discarded. The others
                // keep the server's array order.
                if (json.is_discarded() || !json.is_object()) {
                  problem = "the body is not a JSON object";
                } else if (const auto it = json.find("experiments"); it == json.end() || !it->is_array()) {
                  problem = "no \"experiments\" array";
                } else {
                  for (const auto& element : *it) {
                    auto config = json::decodeExperimentConfig(element);
                    if (!config) {
                      problem = "an experiment lacks a text \"id\", \"name\" or \"variants\" list";
                      break;
                    }
                    configs.push_back(std::move(*config));
                  }
                }
                if (!problem.empty()) {
                  shared->debug("Failed to decode experiment configs response: " + problem);
                  if (completion) completion(TLMError::invalidResponse());
                  return;
                }
                shared->debug("Received " + std::to_string(configs.size()) + " experiment configs");
                if (completion) completion(std::move(configs));
              });
}

// Reads Retry-After only as a number of seconds, with an optional sign, decimals or an exponent.
// "120" gives 120, "+1.5" gives 1.5, "-5" gives -5 and "1e3" gives 1000. An HTTP date, leading
// white space, trailing text, "+-5", "inf" and "nan" all give nullopt. The first-character check
// allows only a digit, a dot, or a minus not preceded by '+'.
std::optional<double> NetworkClient::parseRetryAfter(std::string_view text) {
  // from_chars takes no '+' and no leading white space: the sign is read here.
  std::string_view number = text;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty() || !(std::isdigit(static_cast<unsigned char>(number.front())) || number.front() == '.' ||
                          (number.front() == '-' && text.front() != '+'))) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  // The whole text must be consumed. A value out of the double's range reports an error and is
  // rejected.
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Prefers the server's JSON "error" text, then the whole body when it is valid UTF-8, both quoted
// to 200 characters. No body, or a body that is neither, gives "Unknown error".
std::string NetworkClient::errorMessage(const std::optional<std::string>& body) {
  if (!body) return "Unknown error";
  const auto json = platform::parseBoundedJson(*body);
  // A body that does not parse comes back discarded, which is not an object, so it falls through
  // to the raw-text check.
  if (json.is_object()) {
    if (const auto it = json.find("error"); it != json.end() && it->is_string())
      return platform::quotedPrefix(it->get_ref<const std::string&>(), kQuotedCharacters);
  }
  if (platform::isValidUtf8(*body)) return platform::quotedPrefix(*body, kQuotedCharacters);
  return "Unknown error";
}

}  // namespace tallymere

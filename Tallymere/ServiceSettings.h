#pragma once

#include <string>
#include <string_view>

#include "Tallymere/Result.h"

namespace tallymere {

// An absolute base URL the module may send its project key to: https, or plain http to a
// loopback host (a local test server). Scheme and host with an optional port and path; no
// user information, query or fragment.
class BaseURL {
 public:
  // The reason is a sentence for the person who configures the module.
  static Result<BaseURL, std::string> parse(std::string_view text);

  const std::string& text() const { return text_; }
  // The base with path components appended: "https://h" + "v1/events" -> "https://h/v1/events".
  std::string appendingPath(std::string_view components) const;

  bool operator==(const BaseURL&) const = default;

 private:
  explicit BaseURL(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// Which service the module talks to and how it names itself there. Both are settings, never
// constants of the code: the build provides them (TALLYMERE_BASE_URL and
// TALLYMERE_SDK_IDENTIFIER), empty by default, and without them the module is not configured.
class ServiceSettings {
 public:
  static Result<ServiceSettings, std::string> make(std::string_view baseURL, std::string sdkIdentifier);
  // The build's settings, checked once per process.
  static const Result<ServiceSettings, std::string>& fromBuild();

  const BaseURL& baseURL() const { return baseURL_; }
  // Short lower-case name of this client library: the "X-TLM-SDK" header and the "$sdk" property.
  const std::string& sdkIdentifier() const { return sdkIdentifier_; }

  bool operator==(const ServiceSettings&) const = default;

 private:
  ServiceSettings(BaseURL baseURL, std::string sdkIdentifier)
      : baseURL_(std::move(baseURL)), sdkIdentifier_(std::move(sdkIdentifier)) {}

  BaseURL baseURL_;
  std::string sdkIdentifier_;
};

}  // namespace tallymere

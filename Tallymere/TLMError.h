#pragma once

#include <cstdint>
#include <string>

namespace tallymere {

// The failures the module reports to its callers. Only the events upload and the two
// experiment fetches produce them; the flush decides by the kind whether a batch is kept.
class TLMError {
 public:
  enum class Kind {
    networkError,
    encodingError,
    badRequest,
    forbidden,
    rateLimited,
    serverError,
    unexpectedStatusCode,
    invalidEventName,
    invalidResponse,
    unauthorized,
  };

  static TLMError networkError(std::string transportDescription);
  static TLMError encodingError(std::string encoderDescription);
  static TLMError badRequest(std::string message);
  static TLMError forbidden(std::string message);
  static TLMError rateLimited(double retryAfterSeconds);
  static TLMError serverError(int statusCode, std::string message);
  static TLMError unexpectedStatusCode(int statusCode);
  static TLMError invalidEventName(std::string name);
  static TLMError invalidResponse();
  static TLMError unauthorized();

  Kind kind() const { return kind_; }
  // The text payload: transport or encoder description, server message or rejected name.
  const std::string& text() const { return text_; }
  int statusCode() const { return statusCode_; }
  double retryAfter() const { return retryAfter_; }

  // The text a debug line or a user-facing message shows.
  std::string description() const;

  bool operator==(const TLMError&) const = default;

 private:
  explicit TLMError(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string text_;
  int statusCode_ = 0;
  double retryAfter_ = 0;
};

}  // namespace tallymere

/*
 * Builds the module's error values and turns them into display text. Each named constructor sets
 * only the fields its kind's description reads. The rest keep their defaults: empty text, status
 * 0, retry 0. Because equality compares every field, two errors of one kind are equal only when
 * the fields they were built with match too.
 */
#include "Tallymere/TLMError.h"

#include <cmath>
#include <cstdio>

namespace tallymere {

TLMError TLMError::networkError(std::string transportDescription) {
  TLMError e(Kind::networkError);
  e.text_ = std::move(transportDescription);
  return e;
}

TLMError TLMError::encodingError(std::string encoderDescription) {
  TLMError e(Kind::encodingError);
  e.text_ = std::move(encoderDescription);
  return e;
}

TLMError TLMError::badRequest(std::string message) {
  TLMError e(Kind::badRequest);
  e.text_ = std::move(message);
  return e;
}

TLMError TLMError::forbidden(std::string message) {
  TLMError e(Kind::forbidden);
  e.text_ = std::move(message);
  return e;
}

// The delay stays a double here; it is cut to whole seconds only when the description prints it.
TLMError TLMError::rateLimited(double retryAfterSeconds) {
  TLMError e(Kind::rateLimited);
  e.retryAfter_ = retryAfterSeconds;
  return e;
}

TLMError TLMError::serverError(int statusCode, std::string message) {
  TLMError e(Kind::serverError);
  e.statusCode_ = statusCode;
  e.text_ = std::move(message);
  return e;
}

TLMError TLMError::unexpectedStatusCode(int statusCode) {
  TLMError e(Kind::unexpectedStatusCode);
  e.statusCode_ = statusCode;
  return e;
}

TLMError TLMError::invalidEventName(std::string name) {
  TLMError e(Kind::invalidEventName);
  e.text_ = std::move(name);
  return e;
}

TLMError TLMError::invalidResponse() {
  return TLMError(Kind::invalidResponse);
}

TLMError TLMError::unauthorized() {
  return TLMError(Kind::unauthorized);
}

namespace {

// Whole seconds, the fraction cut off toward zero. Printed from the double itself so that a
// value beyond the 64-bit range is shown as it is instead of overflowing a conversion.
std::string wholeSeconds(double seconds) {
  // Not-a-number and the two infinities get fixed spellings, so the %.0f below only ever sees a
  // finite value.
  if (!std::isfinite(seconds)) return std::isnan(seconds) ? "nan" : (seconds > 0 ? "inf" : "-inf");
  // trunc cuts toward zero: 2.9 becomes 2, -2.9 becomes -2, and -0.4 becomes -0.0, which the test
  // below prints as "0".
  const double whole = std::trunc(seconds);
  // The largest finite double printed with %.0f has 309 digits; with a sign and the terminator it
  // still fits in 400 characters.
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", whole == 0 ? 0.0 : whole);  // no "-0"
  return text;
}

}  // namespace

std::string TLMError::description() const {
  switch (kind_) {
    case Kind::networkError:
      return "Network error: " + text_;
    case Kind::encodingError:
      return "Failed to encode events: " + text_;
    case Kind::badRequest:
      return "Bad request: " + text_;
    case Kind::forbidden:
      return "Forbidden: " + text_;
    case Kind::rateLimited:
      // A retry of 30.7 seconds reads "Rate limited. Retry after 30 seconds".
      return "Rate limited. Retry after " + wholeSeconds(retryAfter_) + " seconds";
    case Kind::serverError:
      return "Server error (" + std::to_string(statusCode_) + "): " + text_;
    case Kind::unexpectedStatusCode:
      return "Unexpected status code: " + std::to_string(statusCode_);
    case Kind::invalidEventName:
      return "Invalid event name '" + text_ +
             "'. Must be alphanumeric + underscore, start with letter, max 255 chars";
    case Kind::invalidResponse:
      return "Invalid response from server";
    case Kind::unauthorized:
      return "Invalid or missing API key";
  }
  // Every enumerator returns inside the switch, so this is reached only for a Kind value outside
  // the listed ones, and yields an empty text.
  return {};
}

}  // namespace tallymere

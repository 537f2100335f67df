#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Time.h"
#include "Tallymere/AnyCodable.h"

namespace tallymere {

using orvane::platform::WallTime;

// One tracked event as it is queued and uploaded. Name, id and time stamp are fixed; the
// client fills the optional fields after construction.
class TLMEvent {
 public:
  // A new event with a fresh random client event id. No properties given: none written.
  TLMEvent(std::string name, std::optional<Properties> properties, WallTime timestamp);
  // An event as read back from its JSON form.
  TLMEvent(std::string name, std::string clientEventId, WallTime timestamp);

  const std::string& name() const { return name_; }
  const std::string& clientEventId() const { return clientEventId_; }
  WallTime timestamp() const { return timestamp_; }

  std::optional<std::string> userId;
  std::optional<std::string> sessionId;
  std::optional<std::string> platform;
  std::optional<std::string> appVersion;
  std::optional<std::string> appBuildNumber;
  std::optional<std::string> osVersion;
  std::optional<std::string> environment;
  std::optional<std::string> deviceManufacturer;
  std::optional<std::string> locale;
  std::optional<std::string> timezone;
  std::optional<Properties> properties;

  // All fourteen fields equal (see AnyCodable for property values).
  bool operator==(const TLMEvent&) const = default;

 private:
  std::string name_;
  std::string clientEventId_;
  WallTime timestamp_;
};

// Facts shared by every event of one upload.
struct TLMEventContext {
  std::optional<std::string> platform;
  std::optional<std::string> appVersion;
  std::optional<std::string> appBuildNumber;
  std::optional<std::string> osVersion;
  std::optional<std::string> userId;
  std::optional<std::string> sessionId;
  std::optional<std::string> environment;
  std::optional<std::string> deviceManufacturer;
  std::optional<std::string> locale;
  std::optional<std::string> timezone;
  bool operator==(const TLMEventContext&) const = default;
};

// The body of an events upload: the events oldest first, and the batch's context.
struct TLMEventsPayload {
  std::vector<TLMEvent> events;
  std::optional<TLMEventContext> context;
};

}  // namespace tallymere

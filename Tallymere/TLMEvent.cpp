/*
 * Implements the two event constructors. A new event draws a random client event id. A decoded
 * event keeps its stored id and starts without properties.
 */
#include "Tallymere/TLMEvent.h"

#include "Tallymere/RandomIdentifiers.h"

namespace tallymere {

TLMEvent::TLMEvent(std::string name, std::optional<Properties> properties_, WallTime timestamp)
    : properties(std::move(properties_)),
      name_(std::move(name)),
      clientEventId_(randomUUIDString()),
      timestamp_(timestamp) {}

TLMEvent::TLMEvent(std::string name, std::string clientEventId, WallTime timestamp)
    : name_(std::move(name)), clientEventId_(std::move(clientEventId)), timestamp_(timestamp) {}

}  // namespace tallymere

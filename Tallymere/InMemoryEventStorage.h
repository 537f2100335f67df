#pragma once

#include <cstdint>
#include <optional>

#include "Tallymere/EventQueue.h"

namespace tallymere {

// The same queue without a file.
class InMemoryEventStorage final : public EventQueue {
 public:
  explicit InMemoryEventStorage(std::int64_t maxEvents) : EventQueue(maxEvents, std::nullopt) {}
};

}  // namespace tallymere

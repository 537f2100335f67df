#pragma once

#include <cstdint>

#include "Tallymere/EventQueue.h"
#include "Tallymere/EventStorage.h"

namespace tallymere {

// The same queue without a file.
class InMemoryEventStorage final : public EventStorage {
 public:
  explicit InMemoryEventStorage(std::int64_t maxEvents);

  void store(TLMEvent event, StoreCompletion completion = {}) override;
  std::vector<TLMEvent> fetchEvents(std::int64_t limit) override;
  void removeEvents(const std::vector<TLMEvent>& events) override;
  std::int64_t eventCount() override;
  void clear() override;

 private:
  EventQueue queue_;
};

}  // namespace tallymere

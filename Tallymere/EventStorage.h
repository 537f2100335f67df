#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Tallymere/TLMEvent.h"

namespace tallymere {

// Receives the number of events queued once a store has been applied (and written).
using StoreCompletion = std::function<void(std::int64_t count)>;

// The bounded queue of events waiting for upload, oldest first. Any thread may call any
// operation. Changes never block the caller and run one at a time in the order they were
// queued; reads wait until every change queued before them has run, so a fetch after a
// store sees that event.
class EventStorage {
 public:
  virtual ~EventStorage() = default;

  // Appends the event, dropping the oldest beyond the cap. The completion runs on the
  // storage's thread after the change has been written, with the count then queued.
  virtual void store(TLMEvent event, StoreCompletion completion = {}) = 0;
  // The first `limit` events, oldest first (empty for a limit below 1).
  virtual std::vector<TLMEvent> fetchEvents(std::int64_t limit) = 0;
  // Removes every queued event whose client event id is one of theirs; the rest keep their order.
  virtual void removeEvents(const std::vector<TLMEvent>& events) = 0;
  virtual std::int64_t eventCount() = 0;
  // Empties the queue and deletes its file.
  virtual void clear() = 0;
};

}  // namespace tallymere

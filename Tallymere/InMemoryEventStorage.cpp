/*
 * Each storage call is passed unchanged to the member queue_, which is built with a capacity of
 * maxEvents and std::nullopt as its second argument. The completion given to store goes along with
 * the event.
 */
#include "Tallymere/InMemoryEventStorage.h"

namespace tallymere {

InMemoryEventStorage::InMemoryEventStorage(std::int64_t maxEvents) : queue_(maxEvents, std::nullopt) {}

void InMemoryEventStorage::store(TLMEvent event, StoreCompletion completion) {
  queue_.store(std::move(event), std::move(completion));
}

std::vector<TLMEvent> InMemoryEventStorage::fetchEvents(std::int64_t limit) {
  return queue_.fetch(limit);
}

void InMemoryEventStorage::removeEvents(const std::vector<TLMEvent>& events) {
  queue_.remove(events);
}

std::int64_t InMemoryEventStorage::eventCount() {
  return queue_.count();
}

void InMemoryEventStorage::clear() {
  queue_.clear();
}

}  // namespace tallymere

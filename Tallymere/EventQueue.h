#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tallymere/EventStorage.h"

namespace tallymere {

// The event storage itself, behind both kinds: the in-memory list, owned by one worker thread
// that applies every change and answers every read in submission order, and an optional
// persistence that mirrors the list to a file (FileEventStorage; InMemoryEventStorage has none).
//
// Changes waiting together are applied as one step: the list is written once for all of
// them, then their completions run (each still after the write that contains it). Every
// event's JSON text is made once, when it joins the list, so a rewrite only joins texts.
class EventQueue : public EventStorage {
 public:
  struct Persistence {
    // Runs first, on the worker: the events stored before (empty when there are none or
    // they cannot be read).
    std::function<std::vector<TLMEvent>()> load;
    // Replaces the stored list with this JSON text.
    std::function<void(std::string_view json)> write;
    // Deletes the stored list.
    std::function<void()> erase;
  };

  // A negative cap keeps nothing, like 0.
  EventQueue(std::int64_t maxEvents, std::optional<Persistence> persistence);
  // Applies and writes every change already queued (nothing queued is lost), without calling
  // completions, then ends the worker. Safe to run on the worker itself, from a completion.
  ~EventQueue() override;

  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void store(TLMEvent event, StoreCompletion completion = {}) override;
  std::vector<TLMEvent> fetchEvents(std::int64_t limit) override;
  void removeEvents(const std::vector<TLMEvent>& events) override;
  std::int64_t eventCount() override;
  void clear() override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tallymere

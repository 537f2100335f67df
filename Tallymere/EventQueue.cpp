#include "Tallymere/EventQueue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <variant>

#include "Tallymere/JSONCoding.h"

namespace tallymere {

namespace {

struct StoredEvent {
  TLMEvent event;
  std::string json;  // its encoded form, made once
};

struct LoadOp {};
struct StoreOp {
  TLMEvent event;
  StoreCompletion completion;
};
struct RemoveOp {
  std::unordered_set<std::string> clientEventIds;
};
struct ClearOp {};
// A read: runs alone on the worker, its caller waiting.
struct ReadOp {
  std::function<void()> run;
};

using Op = std::variant<LoadOp, StoreOp, RemoveOp, ClearOp, ReadOp>;

}  // namespace

struct EventQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Op> ops;     // guarded by mutex
  bool stopping = false;  // guarded by mutex
  bool closed = false;    // guarded by mutex: the owner is gone, completions are not called
  std::thread worker;
  std::atomic<std::thread::id> workerId;  // set by the worker when it starts

  // Touched by the worker only.
  // Oldest first. A deque: the cap drops from the front at every store of a full queue.
  std::deque<StoredEvent> events;
  std::size_t maxEvents = 0;
  std::optional<Persistence> persistence;

  bool onWorker() const { return std::this_thread::get_id() == workerId.load(); }

  void submit(Op op) {
    {
      std::lock_guard lock(mutex);
      ops.push_back(std::move(op));
    }
    wake.notify_one();
  }

  // Runs `read` on the worker after every earlier change, and waits for it. From the worker
  // itself (a store completion) it runs at once instead of waiting on itself.
  void read(const std::function<void()>& run) {
    if (onWorker()) {
      run();
      return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    submit(ReadOp{[&] {
      run();
      std::lock_guard lock(doneMutex);
      done = true;
      doneSignal.notify_one();
    }});
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
  }

  void runWorker() {
    workerId.store(std::this_thread::get_id());
    for (;;) {
      std::vector<Op> batch;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return !ops.empty() || stopping; });
        if (ops.empty()) return;  // stopping, and everything has run
        if (std::holds_alternative<ReadOp>(ops.front())) {
          batch.push_back(std::move(ops.front()));
          ops.pop_front();
        } else {
          while (!ops.empty() && !std::holds_alternative<ReadOp>(ops.front())) {
            batch.push_back(std::move(ops.front()));
            ops.pop_front();
          }
        }
      }
      if (auto* readOp = std::get_if<ReadOp>(&batch.front())) {
        readOp->run();
      } else {
        applyChanges(batch);
      }
    }
  }

  void applyChanges(std::vector<Op>& batch) {
    bool dirty = false;
    bool erase = false;
    std::vector<std::pair<StoreCompletion, std::int64_t>> completions;
    for (auto& op : batch) {
      if (std::holds_alternative<LoadOp>(op)) {
        load();
      } else if (auto* store = std::get_if<StoreOp>(&op)) {
        // Only a written list needs the event's text.
        auto json = persistence ? json::encodeEventText(store->event) : std::string();
        events.push_back(StoredEvent{std::move(store->event), std::move(json)});
        trim();
        dirty = true;
        if (store->completion) {
          completions.emplace_back(std::move(store->completion), static_cast<std::int64_t>(events.size()));
        }
      } else if (auto* remove = std::get_if<RemoveOp>(&op)) {
        std::erase_if(events, [&](const StoredEvent& stored) {
          return remove->clientEventIds.contains(stored.event.clientEventId());
        });
        dirty = true;
      } else if (std::holds_alternative<ClearOp>(op)) {
        events.clear();
        // A later change in this step writes the file again.
        erase = true;
        dirty = false;
      }
    }
    if (persistence) {
      if (dirty) {
        persistence->write(joinedJson());
      } else if (erase) {
        persistence->erase();
      }
    }
    {
      std::lock_guard lock(mutex);
      if (closed) return;
    }
    for (auto& [completion, count] : completions) completion(count);
  }

  void load() {
    if (!persistence || !persistence->load) return;
    auto loaded = persistence->load();
    events.clear();
    for (auto& event : loaded) {
      auto json = json::encodeEventText(event);
      events.push_back(StoredEvent{std::move(event), std::move(json)});
    }
  }

  void trim() {
    while (events.size() > maxEvents) events.pop_front();
  }

  std::string joinedJson() const {
    std::size_t size = 2;
    for (const auto& stored : events) size += stored.json.size() + 1;
    std::string text;
    text.reserve(size);
    text += '[';
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (i > 0) text += ',';
      text += events[i].json;
    }
    text += ']';
    return text;
  }
};

EventQueue::EventQueue(std::int64_t maxEvents, std::optional<Persistence> persistence)
    : state_(std::make_shared<State>()) {
  state_->maxEvents = static_cast<std::size_t>(std::max<std::int64_t>(maxEvents, 0));
  state_->persistence = std::move(persistence);
  // The load is the first change: everything queued later runs after it.
  state_->ops.push_back(LoadOp{});
  // The worker holds the state, so that it can finish on its own when the queue is
  // destroyed from one of its completions.
  state_->worker = std::thread([state = state_] { state->runWorker(); });
}

EventQueue::~EventQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->closed = true;
  }
  state_->wake.notify_one();
  if (state_->onWorker()) {
    state_->worker.detach();
  } else {
    state_->worker.join();
  }
}

void EventQueue::store(TLMEvent event, StoreCompletion completion) {
  state_->submit(StoreOp{std::move(event), std::move(completion)});
}

std::vector<TLMEvent> EventQueue::fetchEvents(std::int64_t limit) {
  std::vector<TLMEvent> result;
  if (limit < 1) return result;
  state_->read([&] {
    const auto n = std::min(state_->events.size(), static_cast<std::size_t>(limit));
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i) result.push_back(state_->events[i].event);
  });
  return result;
}

void EventQueue::removeEvents(const std::vector<TLMEvent>& events) {
  RemoveOp op;
  for (const auto& event : events) op.clientEventIds.insert(event.clientEventId());
  state_->submit(std::move(op));
}

std::int64_t EventQueue::eventCount() {
  std::int64_t n = 0;
  state_->read([&] { n = static_cast<std::int64_t>(state_->events.size()); });
  return n;
}

void EventQueue::clear() {
  state_->submit(ClearOp{});
}

}  // namespace tallymere

#include "Platform/Notifications.h"

#include <algorithm>

#include "Platform/MainLoop.h"

namespace orvane::platform {

struct NotificationCenter::Entry {
  ObserverId id;
  const void* owner;
  std::string name;
  const void* senderFilter;
  NotificationHandler handler;
  bool removed = false;
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

ObserverId NotificationCenter::addObserver(const void* owner, std::string name, NotificationHandler handler,
                                           const void* senderFilter) {
  const ObserverId id = nextId_++;
  entries_.push_back(
      std::make_shared<Entry>(Entry{id, owner, std::move(name), senderFilter, std::move(handler)}));
  return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::erase_if(entries_, [id](const auto& entry) {
    if (entry->id != id) return false;
    entry->removed = true;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* owner) {
  std::erase_if(entries_, [owner](const auto& entry) {
    if (entry->owner != owner) return false;
    entry->removed = true;
    return true;
  });
}

void NotificationCenter::post(const Notification& note) {
  // Observers may add or remove observations (or post again) while being called.
  std::vector<std::shared_ptr<Entry>> snapshot;
  for (const auto& entry : entries_) {
    if (entry->name == note.name && (entry->senderFilter == nullptr || entry->senderFilter == note.sender)) {
      snapshot.push_back(entry);
    }
  }
  for (const auto& entry : snapshot) {
    if (!entry->removed) entry->handler(note);
  }
}

void NotificationCenter::post(std::string name, Value object, UserInfo userInfo) {
  post(Notification{std::move(name), std::move(object), nullptr, std::move(userInfo)});
}

std::size_t NotificationCenter::observationCount(const void* owner, std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
    return entry->owner == owner && entry->name == name;
  }));
}

std::size_t NotificationCenter::observationCount() const {
  return entries_.size();
}

struct DistributedNotificationCenter::State {
  explicit State(MainLoop& m) : main(m) {}
  MainLoop& main;
  NotificationCenter center;  // touched on the main loop only
};

DistributedNotificationCenter::DistributedNotificationCenter(MainLoop& main)
    : state_(std::make_shared<State>(main)) {}

DistributedNotificationCenter::~DistributedNotificationCenter() = default;

ObserverId DistributedNotificationCenter::addObserver(const void* owner, std::string name,
                                                      NotificationHandler handler) {
  return state_->center.addObserver(owner, std::move(name), std::move(handler));
}

void DistributedNotificationCenter::removeObserver(ObserverId id) {
  state_->center.removeObserver(id);
}

void DistributedNotificationCenter::removeObserver(const void* owner) {
  state_->center.removeObserver(owner);
}

void DistributedNotificationCenter::post(const Notification& note) {
  // Deliveries arrive later, as main-loop tasks; a centre gone by then delivers nothing.
  std::weak_ptr<State> weak = state_;
  state_->main.post([weak, note] {
    if (auto state = weak.lock()) state->center.post(note);
  });
}

void DistributedNotificationCenter::post(std::string name) {
  post(Notification{std::move(name), {}, nullptr, {}});
}

std::size_t DistributedNotificationCenter::observationCount(const void* owner, std::string_view name) const {
  return state_->center.observationCount(owner, name);
}

}  // namespace orvane::platform

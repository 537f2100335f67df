#include "Platform/Notifications.h"

#include <algorithm>

namespace orvane::platform {

struct NotificationCenter::Entry {
  ObserverId id;
  const void* owner;
  std::string name;
  NotificationHandler handler;
  bool removed = false;
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

ObserverId NotificationCenter::addObserver(const void* owner, std::string name, NotificationHandler handler) {
  const ObserverId id = nextId_++;
  entries_.push_back(std::make_shared<Entry>(Entry{id, owner, std::move(name), std::move(handler)}));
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
    if (entry->name == note.name) snapshot.push_back(entry);
  }
  for (const auto& entry : snapshot) {
    if (!entry->removed) entry->handler(note);
  }
}

void NotificationCenter::post(std::string name, Value object, UserInfo userInfo) {
  post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

std::size_t NotificationCenter::observationCount(const void* owner, std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
    return entry->owner == owner && entry->name == name;
  }));
}

std::size_t NotificationCenter::observationCount() const {
  return entries_.size();
}

}  // namespace orvane::platform

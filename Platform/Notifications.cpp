/*
 * Delivers named notifications to observers held as shared entries in a list. An Observation
 * removes its entry by flagging it and erasing it from the list. post first copies the matching
 * entries and then skips any that were flagged meanwhile, so observers may add, remove or post
 * again from inside a call. Observation counts read the live list.
 */
#include "Platform/Notifications.h"

#include <algorithm>

namespace orvane::platform {

struct NotificationCenter::Entry {
  std::string name;
  NotificationHandler handler;
  bool removed = false;
};

struct NotificationCenter::Entries {
  std::vector<std::shared_ptr<Entry>> list;
};

NotificationCenter::NotificationCenter() : entries_(std::make_shared<Entries>()) {}
NotificationCenter::~NotificationCenter() = default;

Observation NotificationCenter::addObserver(std::string_view name, NotificationHandler handler) {
  // Shared, so that a post already under way keeps the entry alive after it leaves the list.
  auto entry = std::make_shared<Entry>(Entry{std::string(name), std::move(handler)});
  entries_->list.push_back(entry);
  return Observation(
      [weakEntries = std::weak_ptr<Entries>(entries_), weakEntry = std::weak_ptr<Entry>(entry)] {
        const auto kept = weakEntry.lock();
        if (!kept) return;
        // A post under way holds the entry: the flag keeps it from being called again.
        kept->removed = true;
        // Erases by pointer, so another observer of the same name stays.
        if (const auto entries = weakEntries.lock()) std::erase(entries->list, kept);
      });
}

void NotificationCenter::post(const Notification& note) {
  // Observers may add or stop observations (or post again) while being called.
  std::vector<std::shared_ptr<Entry>> snapshot;
  for (const auto& entry : entries_->list) {
    // Names match exactly and case-sensitively; an observer added during the post is not in the
    // snapshot and first hears the next post.
    if (entry->name == note.name) snapshot.push_back(entry);
  }
  for (const auto& entry : snapshot) {
    if (!entry->removed) entry->handler(note);
  }
}

void NotificationCenter::post(std::string name, Value object, UserInfo userInfo) {
  post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

std::size_t NotificationCenter::observationCount(std::string_view name) const {
  // Entries are erased from the list at removal, so removed observations are not counted.
  return static_cast<std::size_t>(std::count_if(entries_->list.begin(), entries_->list.end(),
                                                [&](const auto& entry) { return entry->name == name; }));
}

std::size_t NotificationCenter::observationCount() const {
  return entries_->list.size();
}

}  // namespace orvane::platform

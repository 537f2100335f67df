#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::platform {

// A typed value in a notification's object or user info: a Float stays a Float and an
// integer stays an integer.
using Value = std::variant<std::monostate, bool, std::int64_t, double, float, std::string>;
using UserInfo = std::map<std::string, Value>;

struct Notification {
  std::string name;
  Value object;  // e.g. the text "Object" on menu requests
  UserInfo userInfo;
};

using ObserverId = std::uint64_t;
using NotificationHandler = std::function<void(const Notification&)>;

// The in-process centre, the bus between the shell, the screens and the engine: synchronous
// delivery on the posting thread, in registration order. A post works on a snapshot of its
// observers: an observer added during a post is not called by it, one removed during it is not
// called any more. Main thread only.
class NotificationCenter {
 public:
  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  ObserverId addObserver(const void* owner, std::string name, NotificationHandler handler);
  void removeObserver(ObserverId id);
  // Every observation of this owner on this centre.
  void removeObserver(const void* owner);

  void post(const Notification& note);
  void post(std::string name, Value object = {}, UserInfo userInfo = {});

  // For tests: how many live observations this owner has for this name.
  std::size_t observationCount(const void* owner, std::string_view name) const;
  std::size_t observationCount() const;

 private:
  struct Entry;
  std::vector<std::shared_ptr<Entry>> entries_;
  ObserverId nextId_ = 1;
};

}  // namespace orvane::platform

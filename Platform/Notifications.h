#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Observation.h"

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

using NotificationHandler = std::function<void(const Notification&)>;

// The in-process centre, the bus between the shell, the screens and the engine: synchronous
// delivery on the posting thread, in registration order. A post works on a snapshot of its
// observers: an observer added during a post is not called by it, one stopped during it is not
// called any more. Main thread only.
class NotificationCenter {
 public:
  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The handler hears every post of this name until the Observation is destroyed or reset();
  // unlike the platform's event sources it runs inside post(). The Observation may outlive the
  // centre.
  [[nodiscard]] Observation addObserver(std::string_view name, NotificationHandler handler);

  void post(const Notification& note);
  void post(std::string name, Value object = {}, UserInfo userInfo = {});

  // For tests: how many live observations there are of this name, or of any.
  std::size_t observationCount(std::string_view name) const;
  std::size_t observationCount() const;

 private:
  struct Entry;
  struct Entries;
  std::shared_ptr<Entries> entries_;
};

}  // namespace orvane::platform

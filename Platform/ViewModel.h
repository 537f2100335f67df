#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Observation.h"

namespace orvane::platform {

// A value a view binds: nothing, a Bool, an integer, a number or a text...
using ViewScalar = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
// ...or a list of records (rows of a list, items of a picker), each a few named scalars.
using ViewRecord = std::map<std::string, ViewScalar, std::less<>>;
using ViewRecords = std::vector<ViewRecord>;
using ViewValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, ViewRecords>;

// What a view (QML on the desktop) binds, so that a screen's state and behaviour stay plain C++:
// a table of named properties (some writable by the view, like a check box), a table of named
// actions, and one "changed" signal after which the view re-reads what it shows. Main loop only.
class ViewModel {
 public:
  virtual ~ViewModel() = default;

  // In a stable order.
  virtual std::vector<std::string> propertyNames() const = 0;
  virtual std::vector<std::string> actionNames() const = 0;

  // Nothing (monostate) for an unknown name.
  virtual ViewValue property(std::string_view name) const = 0;
  virtual bool isWritable(std::string_view name) const = 0;
  // A write from the view. False for an unknown or read-only name.
  virtual bool setProperty(std::string_view name, const ViewValue& value) = 0;
  // False for an unknown action.
  virtual bool invoke(std::string_view action, const std::vector<ViewScalar>& arguments) = 0;

  // The handler runs right after every change, inside the call that made it (a view must show
  // the new state before the next frame).
  virtual Observation observeChanged(std::function<void()> handler) = 0;
};

}  // namespace orvane::platform

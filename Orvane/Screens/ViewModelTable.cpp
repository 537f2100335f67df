/*
 * Implements platform::ViewModel with two vectors that a screen fills through defineProperty and
 * defineAction, searched linearly by exact name. Getters run on every read; setters and actions
 * are copied out of the table before they run. changed() forwards to the ChangeSignal whose
 * observers the view adds through observeChanged. The free functions at the end read a view's
 * value as the expected type, with a fallback.
 */
#include "Orvane/Screens/ViewModelTable.h"

#include <algorithm>
#include <cmath>

namespace orvane {

ViewModelTable::ViewModelTable() = default;

ViewModelTable::~ViewModelTable() = default;

std::vector<std::string> ViewModelTable::propertyNames() const {
  std::vector<std::string> names;
  names.reserve(properties_.size());
  for (const auto& p : properties_) names.push_back(p.name);
  return names;
}

std::vector<std::string> ViewModelTable::actionNames() const {
  std::vector<std::string> names;
  names.reserve(actions_.size());
  for (const auto& a : actions_) names.push_back(a.name);
  return names;
}

// The first definition of a name wins; a later duplicate is never found.
const ViewModelTable::Property* ViewModelTable::findProperty(std::string_view name) const {
  const auto it = std::find_if(properties_.begin(), properties_.end(),
                               [name](const Property& p) { return p.name == name; });
  return it == properties_.end() ? nullptr : &*it;
}

ViewValue ViewModelTable::property(std::string_view name) const {
  const Property* p = findProperty(name);
  // An unknown name reads as monostate, the same as a getter that returns nothing.
  return p ? p->get() : ViewValue{};
}

bool ViewModelTable::isWritable(std::string_view name) const {
  const Property* p = findProperty(name);
  // Read-only means defined without a setter, which is the default of defineProperty.
  return p && p->set;
}

bool ViewModelTable::setProperty(std::string_view name, const ViewValue& value) {
  const Property* p = findProperty(name);
  if (!p || !p->set) return false;
  const Setter set = p->set;  // a copy: the setter may outlive a table change it makes
  set(value);
  return true;
}

bool ViewModelTable::invoke(std::string_view action, const std::vector<ViewScalar>& arguments) {
  const auto it = std::find_if(actions_.begin(), actions_.end(),
                               [action](const NamedAction& a) { return a.name == action; });
  if (it == actions_.end()) return false;
  // Copied like the setter: an action that defines another action can make push_back move the
  // vector under the running function.
  const Action run = it->run;
  run(arguments);
  return true;
}

platform::Observation ViewModelTable::observeChanged(std::function<void()> handler) {
  return changed_.observe(std::move(handler));
}

void ViewModelTable::defineProperty(std::string name, Getter get, Setter set) {
  properties_.push_back({std::move(name), std::move(get), std::move(set)});
}

void ViewModelTable::defineAction(std::string name, Action run) {
  actions_.push_back({std::move(name), std::move(run)});
}

// Notifies every time it is called; each caller decides when state has changed.
void ViewModelTable::changed() {
  changed_.notify();
}

namespace {

template <class Variant>
bool boolOf(const Variant& value, bool fallback) {
  // Only a real bool counts; an integer 1 gives the fallback.
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  return fallback;
}

template <class Variant>
std::int64_t integerOf(const Variant& value, std::int64_t fallback) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) {
    // Only a whole number inside the integer range; 2^63 itself is out.
    constexpr double kLimit = 9223372036854775808.0;
    // For example 3.0 gives 3; 3.5, NaN and infinity give the fallback; -2^63 passes because it
    // equals the lowest int64 exactly.
    if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -kLimit && *d < kLimit) {
      return static_cast<std::int64_t>(*d);
    }
  }
  return fallback;
}

template <class Variant>
std::string textOf(const Variant& value, std::string fallback) {
  // Numbers are not formatted as text; they give the fallback.
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return fallback;
}

}  // namespace

// A ViewValue holding ViewRecords matches none of these reads and always gives the fallback.
bool viewBool(const ViewValue& value, bool fallback) {
  return boolOf(value, fallback);
}
std::int64_t viewInteger(const ViewValue& value, std::int64_t fallback) {
  return integerOf(value, fallback);
}
std::string viewText(const ViewValue& value, std::string fallback) {
  return textOf(value, std::move(fallback));
}
bool scalarBool(const ViewScalar& value, bool fallback) {
  return boolOf(value, fallback);
}
std::int64_t scalarInteger(const ViewScalar& value, std::int64_t fallback) {
  return integerOf(value, fallback);
}
std::string scalarText(const ViewScalar& value, std::string fallback) {
  return textOf(value, std::move(fallback));
}

}  // namespace orvane

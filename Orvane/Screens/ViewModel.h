#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Orvane/Screens/ChangeSignal.h"
#include "Platform/Observation.h"

namespace orvane {

// A value a view binds: nothing, a Bool, an integer, a number or a text...
using ViewScalar = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
// ...or a list of records (rows of a list, items of a picker), each a few named scalars.
using ViewRecord = std::map<std::string, ViewScalar, std::less<>>;
using ViewRecords = std::vector<ViewRecord>;
using ViewValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, ViewRecords>;

// The state and actions of one screen, in a shape any view toolkit can bind without knowing
// the screen: a table of named properties (some writable by the view, like a check box), a
// table of named actions, and one "changed" signal after which the view re-reads what it
// shows. Main loop only.
class ViewModel {
 public:
  using Getter = std::function<ViewValue()>;
  using Setter = std::function<void(const ViewValue&)>;
  using Action = std::function<void(const std::vector<ViewScalar>&)>;

  ViewModel();
  virtual ~ViewModel();
  ViewModel(const ViewModel&) = delete;
  ViewModel& operator=(const ViewModel&) = delete;

  // In the order they were defined.
  std::vector<std::string> propertyNames() const;
  std::vector<std::string> actionNames() const;

  // Nothing (monostate) for an unknown name.
  ViewValue property(std::string_view name) const;
  bool isWritable(std::string_view name) const;
  // A write from the view. False for an unknown or read-only name.
  bool setProperty(std::string_view name, const ViewValue& value);
  // False for an unknown action.
  bool invoke(std::string_view action, const std::vector<ViewScalar>& arguments = {});

  // The handler runs right after every change, on the main loop, inside the call that made it.
  platform::Observation observeChanged(std::function<void()> handler);

 protected:
  void defineProperty(std::string name, Getter get, Setter set = {});
  void defineAction(std::string name, Action run);
  // Tells every observer that properties may have changed.
  void changed();
  // A control's edit of a mirror (anything with `bool assign(value)`): a real change runs the
  // mirror's handler and tells the observers.
  template <class Mirror, class T>
  void edit(Mirror& mirror, const T& value) {
    if (mirror.assign(value)) changed();
  }

 private:
  struct Property {
    std::string name;
    Getter get;
    Setter set;
  };
  struct NamedAction {
    std::string name;
    Action run;
  };
  const Property* findProperty(std::string_view name) const;

  std::vector<Property> properties_;
  std::vector<NamedAction> actions_;
  ChangeSignal changed_;
};

// Reading the scalars the view sends, with the type the view model expects; a value of
// another type gives the fallback. An integer view value also reads as a number and a
// whole number as an integer, since view toolkits do not always keep the two apart.
bool viewBool(const ViewValue& value, bool fallback);
std::int64_t viewInteger(const ViewValue& value, std::int64_t fallback);
std::string viewText(const ViewValue& value, std::string fallback = {});
bool scalarBool(const ViewScalar& value, bool fallback);
std::int64_t scalarInteger(const ViewScalar& value, std::int64_t fallback);
std::string scalarText(const ViewScalar& value, std::string fallback = {});

}  // namespace orvane

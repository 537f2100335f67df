#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Screens/ChangeSignal.h"
#include "Platform/Observation.h"
#include "Platform/ViewModel.h"

namespace orvane {

using ViewScalar = platform::ViewScalar;
using ViewRecord = platform::ViewRecord;
using ViewRecords = platform::ViewRecords;
using ViewValue = platform::ViewValue;

// A screen's view model as the platform's view binds it, built from tables: each screen
// defines its named properties (a getter, and a setter for those the view writes) and its
// named actions once, and calls changed() after every change of state. Main loop only.
class ViewModelTable : public platform::ViewModel {
 public:
  using Getter = std::function<ViewValue()>;
  using Setter = std::function<void(const ViewValue&)>;
  using Action = std::function<void(const std::vector<ViewScalar>&)>;

  ViewModelTable();
  ~ViewModelTable() override;
  ViewModelTable(const ViewModelTable&) = delete;
  ViewModelTable& operator=(const ViewModelTable&) = delete;

  // In the order they were defined.
  std::vector<std::string> propertyNames() const override;
  std::vector<std::string> actionNames() const override;
  ViewValue property(std::string_view name) const override;
  bool isWritable(std::string_view name) const override;
  bool setProperty(std::string_view name, const ViewValue& value) override;
  bool invoke(std::string_view action, const std::vector<ViewScalar>& arguments = {}) override;
  platform::Observation observeChanged(std::function<void()> handler) override;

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
// another type gives the fallback. A whole number also reads as an integer, since view
// toolkits do not always keep the two apart.
bool viewBool(const ViewValue& value, bool fallback);
std::int64_t viewInteger(const ViewValue& value, std::int64_t fallback);
std::string viewText(const ViewValue& value, std::string fallback = {});
bool scalarBool(const ViewScalar& value, bool fallback);
std::int64_t scalarInteger(const ViewScalar& value, std::int64_t fallback);
std::string scalarText(const ViewScalar& value, std::string fallback = {});

}  // namespace orvane

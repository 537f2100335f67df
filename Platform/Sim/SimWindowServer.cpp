/*
 * Serves a test-set window list and Spaces layout, and logs the options of every windowList call;
 * the static helpers build well-formed entries for tests to pass in.
 */
#include "Platform/Sim/SimWindowServer.h"

namespace orvane::sim {

using platform::PlistValue;

// By default the window list is an empty array, and the Spaces layout is one display named "Main"
// with a single desktop Space that is also current.
SimWindowServer::SimWindowServer()
    : windowList_(PlistValue(PlistValue::Array{})),
      spaces_(PlistValue(PlistValue::Array{displaySpaces("Main", {0}, 0)})) {}

std::optional<PlistValue> SimWindowServer::windowList(std::uint32_t options) {
  // Options are logged even when the list is unset and the call fails.
  calls_.push_back(options);
  return windowList_;
}

std::optional<PlistValue> SimWindowServer::managedDisplaySpaces() {
  return spaces_;
}

PlistValue SimWindowServer::windowEntry(std::int64_t layer, const platform::Rect& bounds, std::string owner,
                                        std::int64_t pid) {
  return PlistValue::Dictionary{
      {"kCGWindowLayer", layer},
      {"kCGWindowBounds",
       PlistValue::Dictionary{
           {"X", bounds.x}, {"Y", bounds.y}, {"Width", bounds.width}, {"Height", bounds.height}}},
      {"kCGWindowOwnerName", std::move(owner)},
      {"kCGWindowOwnerPID", pid},
  };
}

PlistValue SimWindowServer::displaySpaces(std::string displayIdentifier, std::vector<std::int64_t> spaceTypes,
                                          std::optional<std::int64_t> currentType) {
  PlistValue::Array spaces;
  for (auto type : spaceTypes) spaces.push_back(PlistValue::Dictionary{{"type", type}});
  PlistValue::Dictionary display{{"Display Identifier", std::move(displayIdentifier)},
                                 {"Spaces", std::move(spaces)}};
  // "Current Space" appears only when a type is given, so tests can model its absence.
  if (currentType) display.emplace("Current Space", PlistValue::Dictionary{{"type", *currentType}});
  return display;
}

}  // namespace orvane::sim

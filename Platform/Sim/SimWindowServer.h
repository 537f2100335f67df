#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/WindowServer.h"

namespace orvane::sim {

// Answers what the test set, shape and all (malformed values included).
class SimWindowServer final : public platform::WindowServer {
 public:
  SimWindowServer();

  std::optional<platform::PlistValue> windowList(std::uint32_t options) override;
  std::optional<platform::PlistValue> managedDisplaySpaces() override;

  // nullopt: the call fails. Default: an empty array.
  void setWindowList(std::optional<platform::PlistValue> list) { windowList_ = std::move(list); }
  // nullopt: the private calls cannot be reached. Default: one display with one desktop.
  void setManagedDisplaySpaces(std::optional<platform::PlistValue> spaces) { spaces_ = std::move(spaces); }
  // The options of every windowList call, in order.
  const std::vector<std::uint32_t>& windowListCalls() const { return calls_; }

  // A well-formed window-list entry; bounds in window-server coordinates (y down).
  static platform::PlistValue windowEntry(std::int64_t layer, const platform::Rect& bounds, std::string owner,
                                          std::int64_t pid);
  // A well-formed display entry: `spaceTypes` lists each Space's type (0 desktop, 4 full screen);
  // `currentType` nullopt leaves out "Current Space".
  static platform::PlistValue displaySpaces(std::string displayIdentifier,
                                            std::vector<std::int64_t> spaceTypes,
                                            std::optional<std::int64_t> currentType);

 private:
  std::optional<platform::PlistValue> windowList_;
  std::optional<platform::PlistValue> spaces_;
  std::vector<std::uint32_t> calls_;
};

}  // namespace orvane::sim

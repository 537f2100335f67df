#pragma once

#include <functional>
#include <string_view>

namespace tallymere {

// Receives one whole debug line, "[Tallymere] " included.
using DebugSink = std::function<void(std::string_view line)>;

// The module's debug output: with the configuration's switch on, each message goes out as
// one line "[Tallymere] <message>" (standard output unless a sink is given); with it off,
// nothing is made or printed.
class DebugLog {
 public:
  DebugLog(bool enabled, DebugSink sink = {});

  bool enabled() const { return enabled_; }
  void operator()(std::string_view message) const;

 private:
  bool enabled_;
  DebugSink sink_;
};

}  // namespace tallymere

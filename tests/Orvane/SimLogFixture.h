#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Sim/SimMac.h"

namespace orvane::testing {

// A fresh simulated Mac with the technical log written into its private folder.
class SimLogTest : public ::testing::Test {
 protected:
  // The simulated clock's start, as every line of an unmoved clock is stamped.
  static constexpr const char* kTimestamp = "2025-03-01 14:07:09.512";

  std::unique_ptr<sim::SimMac> mac = std::make_unique<sim::SimMac>();
  ScopedTechnicalLogEnvironment logEnvironment{{&mac->files(), &mac->loop()}};

  platform::Platform platform() { return mac->platform(); }

  std::string logText() const { return readTechnicalLog(); }

  // The log's lines with their timestamp (and the space after it) taken off; a line with
  // another timestamp keeps it, so that a moved clock shows.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    const std::string text = readTechnicalLog();
    const std::string prefix = std::string(kTimestamp) + " ";
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (line.starts_with(prefix)) line.erase(0, prefix.size());
      lines.push_back(std::move(line));
      start = end + 1;
    }
    return lines;
  }
};

}  // namespace orvane::testing

// A script for `orvane --simulate`: any line gets an answer (an error line at worst) and the
// engine beneath never breaks. Scripts that would wait more than ten virtual minutes in all
// are skipped, because running the engine that long is slow, not wrong.
#include <charconv>
#include <cmath>
#include <sstream>

#include "FuzzInput.h"
#include "Orvane/Driver/SimulationDriver.h"

namespace {

// The virtual seconds a script's "wait" lines add up to, read the way the driver reads them.
double waitedSeconds(std::string_view script) {
  double total = 0;
  while (!script.empty()) {
    const auto end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    line = line.substr(0, line.find('#'));
    auto next = [&]() -> std::string_view {
      const auto start = line.find_first_not_of(" \t\r");
      if (start == std::string_view::npos) return {};
      line.remove_prefix(start);
      const auto stop = std::min(line.find_first_of(" \t\r"), line.size());
      const auto word = line.substr(0, stop);
      line.remove_prefix(stop);
      return word;
    };
    if (next() != "wait") continue;
    const auto word = next();
    double seconds = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), seconds);
    if (ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(seconds) && seconds > 0) {
      total += seconds;
    }
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto script = orvane::fuzz::textOf(data, size);
  if (waitedSeconds(script) > 600) return 0;
  std::ostringstream out;
  orvane::driver::SimulationDriver driver(out);
  std::istringstream in{std::string(script)};
  driver.run(in);
  return 0;
}

// A preferences suite file as another program (or a crash) may leave it: reading it never
// fails, and a write keeps every entry that was read.
#include <cmath>
#include <fstream>

#include "FuzzInput.h"
#include "Platform/Host/JsonFilePreferences.h"

namespace {

bool sameValue(const orvane::platform::PrefValue& a, const orvane::platform::PrefValue& b) {
  const auto* da = std::get_if<double>(&a);
  const auto* db = std::get_if<double>(&b);
  if (da && db && std::isnan(*da)) return std::isnan(*db);
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane::fuzz::require;
  using orvane::platform::host::JsonFilePreferences;
  const auto file = orvane::fuzz::scratchFolder() / "suite.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << orvane::fuzz::textOf(data, size);

  JsonFilePreferences prefs(file);
  const auto before = prefs.snapshot();
  require(prefs.trySet("fuzz", std::int64_t{1}), "a write over any file succeeds");
  const auto after = JsonFilePreferences(file).snapshot();
  require(after.count("fuzz") == 1 && std::get<std::int64_t>(after.at("fuzz")) == 1, "the write is read back");
  for (const auto& [key, value] : before) {
    if (key == "fuzz") continue;
    require(after.count(key) == 1 && sameValue(after.at(key), value), "a write keeps every other entry");
  }
  return 0;
}

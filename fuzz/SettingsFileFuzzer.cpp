// The user's settings file, written by hand: whatever it holds, reading it ends.
#include <fstream>

#include "FuzzInput.h"
#include "Platform/Host/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = orvane::fuzz::scratchFolder();
  std::ofstream(folder / "settings.json", std::ios::binary | std::ios::trunc) << orvane::fuzz::textOf(data, size);
  const orvane::platform::host::SettingsFile settings(folder);
  (void)settings.text("reportEndpoint");
  (void)settings.secret("reportToken");
  return 0;
}

/*
 * Reads the Support window's and About pane's settings from the user's settings file, where any
 * missing key is read as an empty string.
 */
#include "Orvane/App/ScreenSettings.h"

namespace orvane {

SupportSettings supportSettings(const platform::host::SettingsFile& settings) {
  return SupportSettings{settings.text(SupportSettings::kHostKey).value_or(""),
                         settings.text(SupportSettings::kAddressKey).value_or("")};
}

AboutSettings aboutSettings(const platform::host::SettingsFile& settings) {
  // Both makers read a name key and a profile key; e.g. a missing makerTwoName gives a maker with
  // an empty name, never no maker.
  const auto text = [&settings](const char* key) { return settings.text(key).value_or(""); };
  return AboutSettings{text("productProfileUrl"),
                       {AboutSettings::Maker{text("makerOneName"), text("makerOneProfileUrl")},
                        AboutSettings::Maker{text("makerTwoName"), text("makerTwoProfileUrl")}}};
}

}  // namespace orvane

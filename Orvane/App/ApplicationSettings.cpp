/*
 * Builds the settings in one pass over the user's settings file: each value is read by its key,
 * with tokens and keys going through the file's secret reads and the rest read as text. A key that
 * is absent becomes an empty string.
 */
#include "Orvane/App/ApplicationSettings.h"

#include "Orvane/Shell/InstallHitCounter.h"
#include "Platform/Host/SettingsFile.h"

namespace orvane {

ApplicationSettings ApplicationSettings::fromSettingsFile(const platform::host::SettingsFile& file) {
  ApplicationSettings settings;
  settings.report = {file.text("reportEndpoint").value_or(""), file.secret("reportToken").value_or("")};
  settings.hitCounterAddress = file.text(std::string(InstallHitCounter::kBaseAddressSetting)).value_or("");
  settings.analytics.projectKey = file.secret(std::string(TallymereSetup::kProjectKeySetting)).value_or("");
  const auto text = [&file](const char* key) { return file.text(key).value_or(""); };
  settings.support = {text(SupportSettings::kHostKey), text(SupportSettings::kAddressKey)};
  // The About pane gets the product profile and then two makers, one and two in that order, each a
  // name paired with its profile address.
  settings.about = {text("productProfileUrl"),
                    {AboutSettings::Maker{text("makerOneName"), text("makerOneProfileUrl")},
                     AboutSettings::Maker{text("makerTwoName"), text("makerTwoProfileUrl")}}};
  return settings;
}

}  // namespace orvane

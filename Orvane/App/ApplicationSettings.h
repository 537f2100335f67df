#pragma once

#include <string>

#include "Orvane/App/TallymereSetup.h"
#include "Orvane/Engine/DebugReport.h"
#include "Orvane/Screens/AboutPane.h"
#include "Orvane/Screens/SupportSettings.h"

namespace orvane {

namespace platform::host {
class SettingsFile;
}  // namespace platform::host

// The user's settings the program needs (service addresses, tokens, keys), never part of the
// program: each feature without its setting sends nothing.
struct ApplicationSettings {
  ReportSettings report{};
  std::string hitCounterAddress{};
  TallymereSetup analytics{};
  // The Support window's FAQ host and contact address ("supportHost", "supportAddress").
  SupportSettings support{};
  // The About pane's profiles ("productProfileUrl", "makerOneName", "makerOneProfileUrl",
  // "makerTwoName", "makerTwoProfileUrl").
  AboutSettings about{};

  // From the user's settings file; tokens and keys only when the file is private to its owner.
  static ApplicationSettings fromSettingsFile(const platform::host::SettingsFile& file);
};

}  // namespace orvane

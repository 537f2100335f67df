#pragma once

#include "Orvane/Screens/AboutPane.h"
#include "Orvane/Screens/SupportSettings.h"
#include "Platform/Host/SettingsFile.h"

namespace orvane {

// The screens' settings from the user's settings file; a key that is missing reads as empty
// (the Support window then shows no FAQ and its mail link does nothing; the About pane's
// buttons open nothing). None of them is a secret.
//   supportHost, supportAddress                       the Support window
//   productProfileUrl, makerOneName, makerOneProfileUrl,
//   makerTwoName, makerTwoProfileUrl                  the About pane
SupportSettings supportSettings(const platform::host::SettingsFile& settings);
AboutSettings aboutSettings(const platform::host::SettingsFile& settings);

}  // namespace orvane

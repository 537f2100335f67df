#pragma once

#include <string>

#include "Platform/SystemInfo.h"

namespace orvane {

// The application's version ("CFBundleShortVersionString") and build ("CFBundleVersion") as
// the bundle holds them; an empty text when the key is missing or not a text.
std::string shortVersion(const platform::Bundle& bundle);
std::string buildNumber(const platform::Bundle& bundle);

}  // namespace orvane

/*
 * Reads the bundle's version and build texts, giving an empty text when the bundle holds no value.
 */
#include "Orvane/Screens/BundleVersion.h"

namespace orvane {

std::string shortVersion(const platform::Bundle& bundle) {
  return bundle.infoString("CFBundleShortVersionString").value_or("");
}

std::string buildNumber(const platform::Bundle& bundle) {
  return bundle.infoString("CFBundleVersion").value_or("");
}

}  // namespace orvane

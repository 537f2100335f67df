#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Http.h"
#include "Platform/Preferences.h"
#include "Platform/SystemInfo.h"

namespace orvane {

// The events the hit counter reports.
enum class HitEvent { newInstall };
std::string_view hitEventText(HitEvent event);

// Tells a public hit-counter service that the application was installed: one GET whose path
// names the application, the event and the install source (the channel the copy came through),
// nothing about the user or the machine. The service's base address is a setting (scheme and
// host, from the user's settings file); without one nothing is sent. Every failure is silent and
// nothing is retried.
class InstallHitCounter {
 public:
  // The name of the setting that holds the base address in the user's settings file.
  static constexpr std::string_view kBaseAddressSetting = "hitCounterAddress";

  InstallHitCounter(platform::Preferences& standard, const platform::Bundle& bundle, platform::HttpClient& http,
                    std::string baseAddress)
      : standard_(standard), bundle_(bundle), http_(http), baseAddress_(std::move(baseAddress)) {}

  // Sends the hit and returns at once; the reply, if any, is ignored.
  void sendInstallHit(HitEvent event);

  // Once per installation: when the store holds no "newInstallSent" at all (a stored false
  // counts as sent), sends the newInstall hit and marks it sent, whatever becomes of the request.
  void sendFirstInstallHitOnce();

  // The address the hit goes to; nullopt when the base address does not make a valid URL.
  std::optional<std::string> hitUrl(HitEvent event) const;
  // The stored install source, or the bundle's when none is stored; a stored value that is not
  // a text counts as empty.
  std::string installSource() const;

 private:
  platform::Preferences& standard_;
  const platform::Bundle& bundle_;
  platform::HttpClient& http_;
  std::string baseAddress_;
};

}  // namespace orvane

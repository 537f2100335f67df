#pragma once

#include <optional>
#include <string>

namespace orvane {

// The support settings, from the user's settings file (never part of the program): the
// product's web host that serves the FAQ ("supportHost") and the support contact address
// ("supportAddress"). Both are empty until the user sets them.
struct SupportSettings {
  static constexpr const char* kHostKey = "supportHost";
  static constexpr const char* kAddressKey = "supportAddress";
  static constexpr const char* kDocumentPath = "/support/support_v2.json";

  std::string host;
  std::string address;

  // "https://" + host + the document path. The host may also be given with its scheme:
  // https, or plain http for a loopback host (a local test server). Nothing when the host is
  // empty or is not a bare host with an optional port.
  std::optional<std::string> documentUrl() const;
  // "mailto:" + address, when the address is one (a local part, "@", a domain; no spaces or
  // characters that would add headers to the mail).
  std::optional<std::string> mailLink() const;
};

}  // namespace orvane

#pragma once

#include <optional>
#include <string>

namespace orvane::platform::desktop {

// Opens web and mail links with the desktop's default handler; the one way Orvane starts the
// desktop's opener. Only http and https links with a host and mailto links with an address are
// handed on: the links come from texts the application shows (some from the network), and
// nothing else (files, other programs' schemes, options of the opener) may be started that way.
// A mail link goes with its addresses and at most its subject and body, never an attachment.
class UrlOpener {
 public:
  // False for a refused or unparsable link, or when the desktop could not open it.
  static bool open(const std::string& url);
  static bool isAllowed(const std::string& url);
  // The link as it goes to the desktop (encoded), or nothing for a refused one.
  static std::optional<std::string> handedOn(const std::string& url);
};

}  // namespace orvane::platform::desktop

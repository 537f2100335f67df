#pragma once

#include <string>

namespace orvane::platform::desktop {

// Opens web and mail links with the desktop's default handler. Only http and https links with
// a host and mailto links with an address are handed on: the links come from texts the
// application shows, and nothing else (files, other programs' schemes) may be started that way.
class UrlOpener {
 public:
  // False for a refused or unparsable link, or when the desktop could not open it.
  static bool open(const std::string& url);
  static bool isAllowed(const std::string& url);
};

}  // namespace orvane::platform::desktop

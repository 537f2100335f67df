#pragma once

#include <curl/curl.h>

#include <string>

namespace orvane::platform::host {

// The libcurl functions the HTTP client calls.
#define ORVANE_CURL_FUNCTIONS(X)                                                                      \
  X(global_init) X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_cleanup) X(easy_strerror)        \
  X(multi_init) X(multi_cleanup) X(multi_wakeup) X(multi_perform) X(multi_poll) X(multi_info_read) \
  X(multi_add_handle) X(multi_remove_handle) X(multi_strerror) X(slist_append) X(slist_free_all)   \
  X(url) X(url_cleanup) X(url_get) X(url_set) X(url_strerror) X(free)

// libcurl, loaded with the first request and never unloaded: with it come its TLS library and
// the rest of its dependencies, which a program that sends nothing (analytics off, no support
// window opened) then never maps. Each member is the libcurl function of the same name without
// its "curl_" prefix.
struct CurlLibrary {
#define ORVANE_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  ORVANE_CURL_FUNCTIONS(ORVANE_CURL_MEMBER)
#undef ORVANE_CURL_MEMBER

  // The library, loaded and initialised (curl_global_init) at the first call from any thread;
  // null when it cannot be loaded, with the reason in `error`.
  static const CurlLibrary* load(std::string& error);
};

}  // namespace orvane::platform::host

#include "Platform/Host/CurlLibrary.h"

#include <dlfcn.h>

namespace orvane::platform::host {

namespace {

// libcurl's ABI: the soname Debian's libcurl4 (OpenSSL) ships, which the build compiled against.
constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
  CurlLibrary library;
  std::string error;
  bool ok = false;
};

Loaded loadNow() {
  Loaded loaded;
  // Never closed: curl's TLS library keeps process-wide state and threads may still use it.
  void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    loaded.error = why != nullptr ? why : std::string("cannot load ") + kLibraryName;
    return loaded;
  }
#define ORVANE_CURL_RESOLVE(name)                                                                       \
  loaded.library.name = reinterpret_cast<decltype(&::curl_##name)>(::dlsym(handle, "curl_" #name));      \
  if (loaded.library.name == nullptr) {                                                                 \
    loaded.error = std::string(kLibraryName) + " has no curl_" #name;                                   \
    return loaded;                                                                                      \
  }
  ORVANE_CURL_FUNCTIONS(ORVANE_CURL_RESOLVE)
#undef ORVANE_CURL_RESOLVE
  // Process-wide and never undone: other parts of the process may use curl too.
  if (const CURLcode rc = loaded.library.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    loaded.error = std::string("curl_global_init failed (") + std::to_string(rc) + ")";
    return loaded;
  }
  loaded.ok = true;
  return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::load(std::string& error) {
  static const Loaded loaded = loadNow();
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace orvane::platform::host

// Another process writing a preferences suite: preference_writer FOLDER SUITE KEY TEXT stores the
// text under the key, the way any program sharing the folder would (file lock, atomic replace).
#include <cstdio>

#include "Platform/Host/JsonFilePreferences.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: preference_writer FOLDER SUITE KEY TEXT\n");
    return 2;
  }
  orvane::platform::host::JsonFilePreferencesSuites suites(argv[1]);
  auto& suite = suites.suite(argv[2]);
  if (!suite.trySet(argv[3], orvane::platform::PrefValue{std::string(argv[4])})) {
    std::fprintf(stderr, "preference_writer: %s\n", suite.lastError().c_str());
    return 1;
  }
  return 0;
}

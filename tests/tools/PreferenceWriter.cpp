// Another process writing a preferences suite: preference_writer FOLDER SUITE KEY VALUE [TYPE]
// stores the value under the key, the way any program sharing the folder would (file lock, atomic
// replace). TYPE is text (the default), bool (true or false) or int.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "Platform/Host/JsonFilePreferences.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: preference_writer FOLDER SUITE KEY VALUE [text|bool|int]\n");
    return 2;
  }
  const std::string_view text = argv[4];
  const std::string_view type = argc == 6 ? argv[5] : "text";
  orvane::platform::PrefValue value{std::string(text)};
  if (type == "bool" && (text == "true" || text == "false")) {
    value = orvane::platform::PrefValue{text == "true"};
  } else if (type == "int") {
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end != text.data() + text.size()) {
      std::fprintf(stderr, "preference_writer: not an integer: %s\n", argv[4]);
      return 2;
    }
    value = orvane::platform::PrefValue{number};
  } else if (type != "text") {
    std::fprintf(stderr, "preference_writer: cannot store %s as %s\n", argv[4], argv[5]);
    return 2;
  }
  orvane::platform::host::JsonFilePreferencesSuites suites(argv[1]);
  auto& suite = suites.suite(argv[2]);
  if (!suite.trySet(argv[3], value)) {
    std::fprintf(stderr, "preference_writer: %s\n", suite.lastError().c_str());
    return 1;
  }
  return 0;
}

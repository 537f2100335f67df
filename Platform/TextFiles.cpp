/*
 * Trims white space from both ends by narrowing the view, then copies what remains.
 */
#include "Platform/TextFiles.h"

#include <cctype>

namespace orvane::platform {

std::string trimmedAscii(std::string_view text) {
  // The unsigned char cast keeps bytes above 0x7F from reaching std::isspace as negative values.
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace orvane::platform

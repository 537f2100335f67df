#pragma once

#include <string>
#include <string_view>

namespace orvane::platform {

// Every byte of the text except the unreserved ones (letters, digits, "-", ".", "_", "~") as
// %XX, so that the text stays inside one path segment of a URL (or one form field).
std::string percentEncodedSegment(std::string_view text);

// The "file://" URL of an absolute path, each segment percent-encoded.
std::string fileUrl(std::string_view path);

}  // namespace orvane::platform

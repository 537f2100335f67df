#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallymere {

// The gzip form of the bytes (default level, 15-bit window, memory level 9), made in one
// deflate call; none when the input is empty, larger than the compressor's 32-bit counts,
// or the compressor fails. A caller then sends the bytes uncompressed.
std::optional<std::string> gzipCompress(std::string_view input);

}  // namespace tallymere

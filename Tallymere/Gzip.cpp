/*
 * Compresses a buffer into gzip form in one deflate call over an output sized for the worst case.
 */
#include "Tallymere/Gzip.h"

#include <zlib.h>

#include <limits>

namespace tallymere {

std::optional<std::string> gzipCompress(std::string_view input) {
  // The stream's counts are uInt, so a larger input cannot be given in one call.
  if (input.empty() || input.size() > std::numeric_limits<uInt>::max()) return std::nullopt;

  z_stream stream{};
  // Window bits 31: a 15-bit window with the gzip wrapper.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  // deflateBound is the largest output deflate can produce, so one Z_FINISH call has room to
  // finish.
  const auto bound = deflateBound(&stream, static_cast<uLong>(input.size()));
  if (bound > std::numeric_limits<uInt>::max()) {
    deflateEnd(&stream);
    return std::nullopt;
  }
  std::string output(bound, '\0');
  // zlib's interface is not const-correct; it does not write through next_in.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());

  const int status = deflate(&stream, Z_FINISH);
  const auto produced = output.size() - stream.avail_out;
  deflateEnd(&stream);
  // Anything but Z_STREAM_END means the stream did not finish, and the partial output is dropped.
  if (status != Z_STREAM_END) return std::nullopt;
  // Shrinks the buffer from the bound to the bytes produced.
  output.resize(produced);
  return output;
}

}  // namespace tallymere

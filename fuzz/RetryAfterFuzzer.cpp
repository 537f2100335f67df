// A server's "Retry-After" value: accepted only as a finite number of seconds, and any back-off
// the client reports has a description.
#include <cmath>
#include <cstring>

#include "FuzzInput.h"
#include "Tallymere/NetworkClient.h"
#include "Tallymere/TLMError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tallymere;
  using orvane::fuzz::require;
  const auto text = orvane::fuzz::textOf(data, size);
  if (const auto seconds = NetworkClient::parseRetryAfter(text)) {
    require(std::isfinite(*seconds), "an accepted back-off is finite");
    require(!TLMError::rateLimited(*seconds).description().empty(), "a back-off has a description");
  }
  // Whatever double a back-off becomes, its description is made without undefined behaviour.
  if (size >= sizeof(double)) {
    double any = 0;
    std::memcpy(&any, data, sizeof any);
    (void)TLMError::rateLimited(any).description();
  }
  return 0;
}

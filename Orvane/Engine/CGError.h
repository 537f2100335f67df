#pragma once

#include <cstdint>

#include "Platform/Displays.h"

namespace orvane {

// The display services' result codes as a Mac reports them, and as the technical log and the
// driver show them ("status=1001"). 0 is success.
using CGError = std::int32_t;
inline constexpr CGError kCGErrorSuccess = 0;
inline constexpr CGError kCGErrorFailure = 1000;
inline constexpr CGError kCGErrorIllegalArgument = 1001;

// The result code of a transfer-table call: the number its system reported, when it reported
// one, else the code a Mac gives for that failure. The platform speaks in its own words; this is
// the one place they become the log's numbers.
inline CGError cgErrorOf(const platform::TransferStatus& status) {
  const auto failure = status.failure();
  if (!failure) return kCGErrorSuccess;
  if (status.systemCode() != 0) return status.systemCode();
  switch (*failure) {
    case platform::TransferFailure::unknownDisplay:
    case platform::TransferFailure::unsupportedTables:
      return kCGErrorIllegalArgument;
    case platform::TransferFailure::refused:
      return kCGErrorFailure;
  }
  return kCGErrorFailure;
}

}  // namespace orvane

#include "Orvane/Engine/CGError.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::TransferFailure;
using platform::TransferStatus;

// The log shows the system's own number when it gave one, else the number a Mac gives for the
// failure, so that a desktop's log reads as a Mac's does.
TEST(CGErrorTest, TransferStatusesBecomeTheMacsResultCodes) {
  struct Case {
    TransferStatus status;
    CGError code;
  };
  const Case cases[] = {
      {TransferStatus{}, 0},
      {TransferStatus::failed(TransferFailure::unknownDisplay), 1001},
      {TransferStatus::failed(TransferFailure::unsupportedTables), 1001},
      {TransferStatus::failed(TransferFailure::refused), 1000},
      {TransferStatus::failed(TransferFailure::refused, 1004), 1004},
      {TransferStatus::failed(TransferFailure::unknownDisplay, -7), -7},
  };
  for (const auto& c : cases) EXPECT_EQ(cgErrorOf(c.status), c.code) << c.code;
}

}  // namespace
}  // namespace orvane

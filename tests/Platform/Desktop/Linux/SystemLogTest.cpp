/*
 * Checks that SystemLog::notice writes each text to standard error as a single line that begins
 * "orvane: " and ends in one newline. A newline, a carriage return and a backslash inside the text
 * come out escaped, and a NUL comes out as \x00, while ordinary text is written unchanged.
 */
#include "Platform/Desktop/Linux/SystemLog.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::platform::desktop {
namespace {

// A notice quotes folders and the errors of libraries: whatever they hold, it stays one line.
TEST(SystemLogTest, ANoticeIsOneLineAndOrdinaryTextStaysAsItIs) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"no system tray host is running: Orvane's icon and menu appear once one starts",
       "orvane: no system tray host is running: Orvane's icon and menu appear once one starts\n"},
      {"the screens cannot be shown: Cannot load library /opt/EVIL\n2026-01-01 00:00:00.000 FORGED\r\\x.so",
       "orvane: the screens cannot be shown: Cannot load library /opt/EVIL\\n2026-01-01 00:00:00.000 "
       "FORGED\\r\\\\x.so\n"},
      {std::string("a NUL\0 ends nothing", 19), "orvane: a NUL\\x00 ends nothing\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // Captured once per case, so each expectation sees exactly one notice.
    SystemLog::notice(c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written);
  }
}

}  // namespace
}  // namespace orvane::platform::desktop

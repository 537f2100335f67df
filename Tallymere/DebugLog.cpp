/*
 * Emits prefixed debug lines to a sink or to standard output.
 */
#include "Tallymere/DebugLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace tallymere {

DebugLog::DebugLog(bool enabled, DebugSink sink) : enabled_(enabled), sink_(std::move(sink)) {}

void DebugLog::operator()(std::string_view message) const {
  if (!enabled_) return;
  std::string line = "[Tallymere] ";
  line += message;
  if (sink_) {
    // A sink receives the line without a trailing newline.
    sink_(line);
    return;
  }
  // Lines from several threads must not interleave.
  static std::mutex stdoutMutex;
  std::lock_guard lock(stdoutMutex);
  // Standard output gets a newline, written and flushed under the lock.
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace tallymere

#pragma once

namespace orvane::testing {

// For test programs that run the desktop stack (Qt, X11, GL, D-Bus) under the sanitizers.
// libxkbcommon hands strndup buffers without a terminating NUL, which ASan's strict string
// checks report although strndup never reads past its bound: this runs the program again
// without them (it returns only when there was nothing to change). Linking it also gives the
// leak checker the desktop stack's process-lifetime allocations to ignore.
void relaunchWithoutStrictStringChecks(char** argv);

}  // namespace orvane::testing

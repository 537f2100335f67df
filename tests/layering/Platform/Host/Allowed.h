/*
 * Includes the POSIX uname header and names /proc/stat as a constant.
 */
#include <sys/utsname.h>
inline constexpr const char* kStat = "/proc/stat";

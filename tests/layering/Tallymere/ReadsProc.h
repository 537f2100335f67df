/* Holds the /proc/stat path as a compile-time string constant. */
inline constexpr const char* kStat = "/proc/stat";

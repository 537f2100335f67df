// getenv and "/proc/stat" in a comment are no reads
#include <unicode/uchar.h>
#include <vector>
#include "Platform/Displays.h"
inline int environment_ = 0;

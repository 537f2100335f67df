#include "Platform/Desktop/DBus/ScreenLockMonitor.h"

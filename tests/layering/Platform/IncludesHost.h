#include "Platform/Host/HostClock.h"

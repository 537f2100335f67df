#include "Platform/Desktop/DesktopServices.h"

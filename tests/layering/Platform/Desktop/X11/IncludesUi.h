#include "Platform/Desktop/Ui/DesktopWindows.h"

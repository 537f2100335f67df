#include "Platform/Desktop/Ui/DesktopWindow.h"

#include <QtWidgets/QMenu>
#include "Platform/Desktop/X11/SystemTrayWatch.h"
#include "Platform/Desktop/Linux/SystemLog.h"

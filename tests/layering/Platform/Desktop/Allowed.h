#include <QtGui/QWindow>
#include "Platform/Host/HostClock.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/DBus/ScreenLockMonitor.h"

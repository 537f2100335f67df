#include <QtGui/QWindow>
#include "Platform/Host/HostClock.h"

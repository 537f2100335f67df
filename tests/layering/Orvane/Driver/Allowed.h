#include "Orvane/App/PlatformEventRelay.h"
#include "Platform/Sim/SimMac.h"

#include "Orvane/App/OrvaneApplication.h"
#include "Platform/Sim/SimMac.h"

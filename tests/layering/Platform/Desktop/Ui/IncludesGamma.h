#include "Platform/Desktop/Gamma/GammaLedger.h"

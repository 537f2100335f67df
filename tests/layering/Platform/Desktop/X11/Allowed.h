#include <X11/Xlib.h>
#include "Platform/Desktop/Gamma/GammaMethod.h"
#include "Platform/Desktop/Linux/ServicesLog.h"

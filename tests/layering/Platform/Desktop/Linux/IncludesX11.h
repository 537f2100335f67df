#include "Platform/Desktop/X11/XEventPump.h"

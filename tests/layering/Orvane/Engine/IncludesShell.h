#include "Orvane/Shell/AppDelegate.h"

#include "Orvane/Shell/LaunchAtLoginManager.h"

#include "Platform/Desktop/Quick/QmlScreens.h"

#include "Platform/Notifications.h"

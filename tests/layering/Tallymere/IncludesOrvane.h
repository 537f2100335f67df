#include "Orvane/Engine/OrvaneMain.h"

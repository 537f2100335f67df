#include "Orvane/Screens/GeneralPane.h"

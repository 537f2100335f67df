#include <nlohmann/json.hpp>
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Screens/GeneralPane.h"
#include "Tallymere/Tallymere.h"

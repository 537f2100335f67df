#pragma once

#include "Platform/ChangeSignal.h"

namespace orvane {

using platform::ChangeSignal;

}  // namespace orvane

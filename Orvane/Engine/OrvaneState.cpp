/*
 * Maps each state to the name log lines print; the return after the switch answers "off" for a
 * value outside the enum.
 */
#include "Orvane/Engine/OrvaneState.h"

namespace orvane {

std::string_view caseName(OrvaneState state) {
  switch (state) {
    case OrvaneState::off:
      return "off";
    case OrvaneState::stabilizing:
      return "stabilizing";
    case OrvaneState::initialising:
      return "initialising";
    case OrvaneState::on:
      return "on";
    case OrvaneState::eclipseMode:
      return "eclipseMode";
  }
  return "off";
}

}  // namespace orvane

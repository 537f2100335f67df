#pragma once

#include "Platform/Desktop/Linux/SingleInstanceMessage.h"

namespace orvane {

class AppDelegate;

// The Dock menu's Linux counterpart: the application entry's actions ("Toggle Orvane", "Open
// Orvane Preferences") start the program again with an argument, and the copy that runs does what
// the Dock menu's item does.

// A later start's request, in the copy that runs: a toggle is the Dock menu's first item
// (toggleOrvane); "open the menu" its second (openOrvaneMenuFromDock, which opens the status
// menu); a plain start is only noted in the system log.
void answerLaterStart(AppDelegate& delegate, platform::desktop::InstanceRequest request);

// The request of the start that became the running copy, once it has launched: the status menu
// opens; a toggle is dropped, as the launch itself decides whether the boost goes on.
void answerOwnStart(AppDelegate& delegate, platform::desktop::InstanceRequest request);

}  // namespace orvane

/*
 * Includes POSIX, Qt widget, desktop platform and Tallymere headers, and reads HOME.
 */
#include <unistd.h>
#include <QtWidgets/QApplication>
#include "Platform/Desktop/DesktopPlatform.h"
#include "Tallymere/Tallymere.h"
inline const char* home() { return std::getenv("HOME"); }

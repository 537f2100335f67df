/*
 * Pulls every platform header in through one include and gathers all the services into one
 * aggregate of references. A component can then receive its whole environment as a single value
 * instead of one argument per service.
 */
#pragma once

#include "Platform/Alerts.h"
#include "Platform/Application.h"
#include "Platform/ApplicationFolders.h"
#include "Platform/ChildProcesses.h"
#include "Platform/Displays.h"
#include "Platform/Files.h"
#include "Platform/GpuLayers.h"
#include "Platform/Http.h"
#include "Platform/Input.h"
#include "Platform/LoginItems.h"
#include "Platform/MainLoop.h"
#include "Platform/Media.h"
#include "Platform/Notifications.h"
#include "Platform/Power.h"
#include "Platform/Preferences.h"
#include "Platform/PrivilegedScripts.h"
#include "Platform/ScreenLock.h"
#include "Platform/SettingsWindows.h"
#include "Platform/ShapeLayers.h"
#include "Platform/SoftwareUpdates.h"
#include "Platform/StatusBar.h"
#include "Platform/SystemInfo.h"
#include "Platform/Time.h"
#include "Platform/WindowServer.h"
#include "Platform/Windows.h"
#include "Platform/Workspace.h"

namespace orvane::platform {

// Every service the application receives, by reference. The owner (the simulated Mac or the
// composition root) outlives everything that holds a Platform.
struct Platform {
  // Reference members can't be null or rebound, and Platform can't be assigned, only copied.
  // Aggregate initialization must supply every member in this declaration order. Adding a field
  // therefore breaks each construction site until it passes the new service.
  Clock& clock;
  MainLoop& main;
  NotificationCenter& center;  // the default centre
  PreferencesSuites& preferences;
  Screens& screens;
  ScreenLock& screenLock;
  DisplayConfig& displays;
  BrightnessControl& brightness;
  WindowSystem& windows;
  Gpu& gpu;
  Media& media;
  Alerts& alerts;
  Workspace& workspace;
  WindowServer& windowServer;
  SystemInfo& system;
  Bundle& bundle;
  FileSystem& files;
  HttpClient& http;
  LoginItems& loginItems;
  PowerSources& powerSources;
  LowPowerMode& lowPowerMode;
  Application& application;
  ApplicationFolders& applicationFolders;
  ChildProcesses& processes;
  PrivilegedScripts& privilegedScripts;
  SettingsWindows& settingsWindows;
  CrashReporter& crashReporter;
  Updater& updater;
  StatusBar& statusBar;
  Input& input;  // pointer, hot keys, system-defined events
  ShapeLayers& shapeLayers;
};

}  // namespace orvane::platform

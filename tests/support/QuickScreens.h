#pragma once

// The screens' Qt Quick side in the test program itself (the program loads it as a plugin), and
// a way into a screen's items.
#include <memory>

#include "Platform/Desktop/Ui/QmlScreenContent.h"
#include "Platform/Desktop/Ui/QmlScreenHost.h"
#include "Platform/Desktop/Quick/QmlScreenView.h"
#include "Platform/Desktop/Quick/QmlScreens.h"

namespace orvane::testing {

inline platform::desktop::QmlScreenHost::QuickLoader quickScreensInProcess() {
  return [](std::string&) { return std::make_shared<platform::desktop::QmlScreens>(); };
}

// The Qt Quick screen of a view's content as it is now, made again if it was let go of; null
// for content that is no screen.
inline platform::desktop::QmlScreenView* quickScreenOf(platform::desktop::NativeContent* content) {
  auto* screen = dynamic_cast<platform::desktop::QmlScreenContent*>(content);
  return screen != nullptr ? dynamic_cast<platform::desktop::QmlScreenView*>(screen->built()) : nullptr;
}

inline platform::desktop::QmlScreenView* quickScreenOf(const platform::ViewRef& view) {
  return quickScreenOf(platform::desktop::QmlScreenHost::screenOf(view));
}

}  // namespace orvane::testing

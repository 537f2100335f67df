#include "Orvane/App/LaterStarts.h"

#include "Orvane/Shell/AppDelegate.h"
#include "Platform/Desktop/SystemLog.h"

namespace orvane {

using platform::desktop::InstanceRequest;

namespace {

// The Dock menu's item, chosen: inside its event.
void chooseDockItem(const SetCurrentEvent& setCurrentEvent, const std::function<void()>& action) {
  setCurrentEvent(platform::EventType::Other);
  action();
  setCurrentEvent(std::nullopt);
}

}  // namespace

void answerLaterStart(AppDelegate& delegate, const SetCurrentEvent& setCurrentEvent, InstanceRequest request) {
  switch (request) {
    case InstanceRequest::start:
      platform::desktop::SystemLog::notice("Orvane was started again; this one keeps running");
      return;
    case InstanceRequest::toggle:
      chooseDockItem(setCurrentEvent, [&delegate] { delegate.toggleOrvane(); });
      return;
    case InstanceRequest::openMenu:
      chooseDockItem(setCurrentEvent, [&delegate] { delegate.openOrvaneMenuFromDock(); });
      return;
  }
}

void answerOwnStart(AppDelegate& delegate, const SetCurrentEvent& setCurrentEvent, InstanceRequest request) {
  if (request == InstanceRequest::openMenu) answerLaterStart(delegate, setCurrentEvent, request);
}

}  // namespace orvane

/*
 * Turns a start request into the delegate's action, both for a later start relayed to the running
 * copy and for the running copy's own start.
 */
#include "Orvane/App/LaterStarts.h"

#include "Orvane/Shell/AppDelegate.h"
#include "Platform/Desktop/Linux/SystemLog.h"

namespace orvane {

using platform::desktop::InstanceRequest;

void answerLaterStart(AppDelegate& delegate, InstanceRequest request) {
  switch (request) {
    case InstanceRequest::start:
      platform::desktop::SystemLog::notice("Orvane was started again; this one keeps running");
      return;
    case InstanceRequest::toggle:
      delegate.toggleOrvane();
      return;
    case InstanceRequest::openMenu:
      delegate.openOrvaneMenuFromDock();
      return;
  }
}

void answerOwnStart(AppDelegate& delegate, InstanceRequest request) {
  // Only openMenu is replayed for its own start; start and toggle do nothing here.
  if (request == InstanceRequest::openMenu) answerLaterStart(delegate, request);
}

}  // namespace orvane

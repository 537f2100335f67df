#include "Platform/Sim/SimInput.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace orvane::sim {

using platform::HotKeyEvent;
using platform::HotKeyStatus;
using platform::Observation;

struct SimInput::State {
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, Registration> registrations;
  platform::HotKeyHandlerChain pressed;
  platform::HotKeyHandlerChain released;
};

namespace {

std::string keyText(std::uint32_t keyCode, std::uint32_t modifiers) {
  char text[48];
  std::snprintf(text, sizeof text, "%u mods=0x%X", keyCode, modifiers);
  return text;
}

}  // namespace

SimInput::SimInput(SimMainLoop& loop, SimTrace& trace)
    : loop_(loop), trace_(trace), state_(std::make_shared<State>()), systemDefined_(loop) {}

SimInput::~SimInput() = default;

Observation SimInput::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, platform::HotKeyId id) {
  const bool taken = std::any_of(refused_.begin(), refused_.end(), [&](const Registration& r) {
    return r.keyCode == keyCode && r.modifiers == modifiers;
  });
  if (taken) {
    trace_.record("hotkey.refused " + keyText(keyCode, modifiers));
    return Observation();
  }
  const std::uint64_t serial = state_->nextId++;
  state_->registrations.emplace(serial, Registration{keyCode, modifiers, id});
  trace_.record("hotkey.register " + keyText(keyCode, modifiers));
  std::weak_ptr<State> weak = state_;
  SimTrace* trace = &trace_;
  return Observation([weak, serial, trace, keyCode, modifiers] {
    if (auto state = weak.lock()) {
      if (state->registrations.erase(serial) > 0) trace->record("hotkey.unregister " + keyText(keyCode, modifiers));
    }
  });
}

Observation SimInput::observeHotKeyPressed(platform::HotKeyHandler handler) {
  return state_->pressed.add(std::move(handler));
}

Observation SimInput::observeHotKeyReleased(platform::HotKeyHandler handler) {
  return state_->released.add(std::move(handler));
}

Observation SimInput::observeSystemDefinedEvents(std::function<void(const platform::SystemDefinedEvent&)> handler) {
  return systemDefined_.add(std::move(handler));
}

int SimInput::pressKey(std::uint32_t keyCode, std::uint32_t modifiers) {
  return sendKey(true, keyCode, modifiers);
}

int SimInput::releaseKey(std::uint32_t keyCode, std::uint32_t modifiers) {
  return sendKey(false, keyCode, modifiers);
}

int SimInput::sendKey(bool pressed, std::uint32_t keyCode, std::uint32_t modifiers) {
  trace_.record(std::string(pressed ? "key.press " : "key.release ") + keyText(keyCode, modifiers));
  int matched = 0;
  for (const auto& [serial, r] : state_->registrations) {
    if (r.keyCode != keyCode || r.modifiers != modifiers) continue;
    ++matched;
    dispatch(pressed, HotKeyEvent{r.id, platform::kHotKeyHandled});
  }
  return matched;
}

void SimInput::sendUnreadableHotKeyEvent(bool pressed, HotKeyStatus status) {
  dispatch(pressed, HotKeyEvent{{}, status});
}

void SimInput::dispatch(bool pressed, HotKeyEvent event) {
  std::weak_ptr<State> weak = state_;
  loop_.post([this, weak, pressed, event] {
    auto state = weak.lock();
    if (!state) return;
    const HotKeyStatus status = (pressed ? state->pressed : state->released).dispatch(event);
    lastStatus_ = status;
  });
}

void SimInput::sendSystemDefined(platform::SystemDefinedEvent event) {
  char text[64];
  std::snprintf(text, sizeof text, "subtype=%d data1=0x%llX", static_cast<int>(event.subtype),
                static_cast<unsigned long long>(event.data1));
  systemDefined_.notify(event);
  // The application's own dispatch, which every event reaches whatever the observers do.
  trace_.record(std::string("event.forward systemDefined ") + text);
}

std::vector<SimInput::Registration> SimInput::registrations() const {
  std::vector<Registration> out;
  for (const auto& [serial, r] : state_->registrations) out.push_back(r);
  return out;
}

bool SimInput::isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const {
  return std::any_of(state_->registrations.begin(), state_->registrations.end(),
                     [&](const auto& entry) {
                       return entry.second.keyCode == keyCode && entry.second.modifiers == modifiers;
                     });
}

}  // namespace orvane::sim

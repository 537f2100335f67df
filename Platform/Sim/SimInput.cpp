/*
 * Simulates hot-key and system-defined input for tests. registerHotKey records each chord in the
 * shared State and puts one handler in the pressed chain and one in the released chain. pressKey
 * and releaseKey find the matching registration and post a walk of the right chain to the main
 * loop; lastChainStatus reports that walk's final answer. Observations and posted tasks reach
 * State only through a weak pointer, so they do nothing once it is gone.
 */
#include "Platform/Sim/SimInput.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace orvane::sim {

using platform::Chord;
using platform::KeyPhase;
using platform::Observation;

struct SimInput::State {
  struct Entry {
    Registration registration;
    Observation pressedLink;
    Observation releasedLink;
  };
  // Never reused, so a number is both the key in registrations and the number in the hot key's
  // identifier.
  std::uint64_t nextNumber = 1;
  HotKeyHandlerChain pressed;
  HotKeyHandlerChain released;
  // After the chains: an entry's links go before the chains they are in.
  std::map<std::uint64_t, Entry> registrations;
};

namespace {

std::string keyText(std::uint32_t keyCode, std::uint32_t modifiers) {
  char text[48];
  // Example: key 49 with modifiers 256 gives "49 mods=0x100"; 48 bytes hold even ten digits plus
  // eight hex digits.
  std::snprintf(text, sizeof text, "%u mods=0x%X", keyCode, modifiers);
  return text;
}

}  // namespace

SimInput::SimInput(SimMainLoop& loop, SimTrace& trace)
    : loop_(loop), trace_(trace), state_(std::make_shared<State>()), systemDefined_(loop) {}

SimInput::~SimInput() = default;

Observation SimInput::registerHotKey(Chord chord, platform::HotKeyHandler handler) {
  // A chord is refused when another application holds it or this input already has it. A refusal
  // is traced, a default Observation is returned, and nothing is added to the chains.
  const bool taken = std::find(refused_.begin(), refused_.end(), chord) != refused_.end() ||
                     isRegistered(chord.keyCode, chord.modifiers);
  if (taken) {
    trace_.record("hotkey.refused " + keyText(chord.keyCode, chord.modifiers));
    return Observation();
  }
  const std::uint64_t number = state_->nextNumber++;
  const HotKeyId id{kHotKeySignature, static_cast<std::uint32_t>(number)};
  auto shared = std::make_shared<platform::HotKeyHandler>(std::move(handler));
  State::Entry entry{Registration{chord.keyCode, chord.modifiers, id}, {}, {}};
  // A press is this hot key's alone; a release goes on down the chain, so that every release
  // observer hears it.
  entry.pressedLink = state_->pressed.add([id, shared](const HotKeyEvent& event) {
    // An unreadable press ends the walk with its read status, so no older handler sees it.
    if (!event.idReadable()) return event.readStatus;
    if (!(event.id == id)) return kHotKeyNotHandled;
    (*shared)(KeyPhase::Pressed);
    return kHotKeyHandled;
  });
  entry.releasedLink = state_->released.add([id, shared](const HotKeyEvent& event) {
    if (event.idReadable() && event.id == id) (*shared)(KeyPhase::Released);
    return kHotKeyNotHandled;
  });
  state_->registrations.emplace(number, std::move(entry));
  trace_.record("hotkey.register " + keyText(chord.keyCode, chord.modifiers));
  std::weak_ptr<State> weak = state_;
  SimTrace* trace = &trace_;
  // Holds the trace, not this; erase's count keeps a repeated end from tracing twice.
  return Observation([weak, number, trace, chord] {
    if (auto state = weak.lock()) {
      if (state->registrations.erase(number) > 0)
        trace->record("hotkey.unregister " + keyText(chord.keyCode, chord.modifiers));
    }
  });
}

Observation SimInput::observeHotKeyReleases(std::function<void()> handler) {
  return state_->released.add([handler = std::move(handler)](const HotKeyEvent& event) {
    handler();
    // A readable event passes on to older handlers. An unreadable one stops here with its read
    // status, after this observer has run.
    return event.idReadable() ? kHotKeyNotHandled : event.readStatus;
  });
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
  // registerHotKey refuses duplicate chords, so at most one entry matches. dispatch only posts, so
  // the map is not changed during this loop.
  for (const auto& [number, entry] : state_->registrations) {
    const Registration& r = entry.registration;
    if (r.keyCode != keyCode || r.modifiers != modifiers) continue;
    ++matched;
    dispatch(pressed, HotKeyEvent{r.id, kHotKeyHandled});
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
    // Each walk overwrites the last status: a readable press of a registered key ends
    // kHotKeyHandled, and its release ends kHotKeyNotHandled.
    lastStatus_ = status;
  });
}

void SimInput::sendSystemDefined(platform::SystemDefinedEvent event) {
  char text[64];
  // 64 bytes fit the label text, an int and sixteen hex digits.
  std::snprintf(text, sizeof text, "subtype=%d data1=0x%llX", static_cast<int>(event.subtype),
                static_cast<unsigned long long>(event.data1));
  systemDefined_.notify(event);
  // The application's own dispatch, which every event reaches whatever the observers do.
  trace_.record(std::string("event.forward systemDefined ") + text);
}

std::vector<SimInput::Registration> SimInput::registrations() const {
  std::vector<Registration> out;
  for (const auto& [number, entry] : state_->registrations) out.push_back(entry.registration);
  return out;
}

bool SimInput::isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const {
  return std::any_of(state_->registrations.begin(), state_->registrations.end(), [&](const auto& item) {
    return item.second.registration.keyCode == keyCode && item.second.registration.modifiers == modifiers;
  });
}

}  // namespace orvane::sim

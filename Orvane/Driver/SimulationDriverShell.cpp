// The driver's shell: the delegate with its status item, the commands that click it and work its
// menus, the keys, the control mailbox and the pointer, and the reports of what the shell shows.
#include <cstdio>
#include <string>

#include "Orvane/Driver/ScriptLine.h"
#include "Orvane/Driver/SimulationDriver.h"
#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/BrightnessHotKeys.h"
#include "Orvane/Shell/ControlMailbox.h"
#include "Orvane/Shell/RingLight.h"
#include "Orvane/Shell/RingLightNSView.h"
#include "Orvane/Shell/ShortcutRegistrar.h"

namespace orvane::driver {

namespace names = notification_names;

namespace {

// The system-defined key types of the keyboard's auxiliary buttons.
struct SystemKey {
  const char* name;
  std::uint32_t keyType;
};
// syskeyCommand finds a key here by its script name; each number is the key type passed to
// auxiliaryData.
constexpr SystemKey kSystemKeys[] = {{"brightness-up", 2}, {"brightness-down", 3}, {"volume-up", 0},
                                     {"volume-down", 1}, {"mute", 7}};

// Packs the key type from bit 16 up, with a pressed or a released word below it. Key type 3
// pressed gives 0x30A00; released gives 0x30B00.
std::int64_t auxiliaryData(std::uint32_t keyType, bool pressed) {
  return static_cast<std::int64_t>((std::uint64_t{keyType} << 16) | (pressed ? 0x0A00u : 0x0B00u));
}

// A quoted text with its escapes (\n, \r, \t, \\, \") taken as the characters they stand for, so
// that a script can write what another process might; an unquoted text as it is.
std::string scriptText(std::string_view text) {
  // Only a text of two or more characters that starts and ends with a quote is unescaped; a lone
  // quote or an unquoted word comes back as it is.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
  text = text.substr(1, text.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that is the text's last character is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    // Any other escaped character loses its backslash, so a doubled backslash gives one backslash
    // and an escaped quote gives a quote. "a\tb" becomes a, a tab, then b.
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
  }
  return out;
}

}  // namespace

void SimulationDriver::startShell() {
  // Every menu the status item opens runs the script's next lines while it is open.
  mac_->statusBar().setMenuSessionHandler([this](sim::SimMenuSession& session) { runMenuSession(session); });
}

// The handler set in startShell holds this, so clearing it stops the status bar from calling into
// the driver.
void SimulationDriver::stopShell() {
  mac_->statusBar().setMenuSessionHandler({});
}

// Runs while a status menu is open, called from the click that opened it. The next script lines
// are read from the same stream and executed here, so each can pick, move a slider or close. This
// goes on until the menu closes, the program quits or the input ends. session_ points at the
// session only during that time, and menu, pick, slider and close test it, while click refuses to
// run. The change observer is reset before session_ is cleared, so no update prints after the
// "closed" line.
void SimulationDriver::runMenuSession(sim::SimMenuSession& session) {
  print("status menu opened");
  session_ = &session;
  auto changes = session.menu().observeChanges([this] { print("status menu updated while open"); });
  std::string line;
  while (session.isOpen() && !quit_ && script_ != nullptr && std::getline(*script_, line)) execute(line);
  changes.reset();
  session_ = nullptr;
  print("status menu closed");
}

// Prints the heading, then each newline-separated line of describeMenu's text, indented with "  |
// ".
void SimulationDriver::printMenu(std::string_view heading, const platform::Menu& menu) {
  print(std::string(heading));
  const std::string text = platform::describeMenu(menu);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    print("  | " + text.substr(start, end - start));
    start = end + 1;
  }
}

// Maps a key name to a key code and modifiers, then presses or releases it. The brightness keys
// use fixed codes with no modifiers; the two toggle shortcuts use whatever the registrar holds
// now. Returns false only for an unknown name, so the caller prints the usage. A toggle with no
// shortcut returns true after its own error, so no second message follows.
bool SimulationDriver::pressOrRelease(bool press, std::string_view key) {
  std::uint32_t keyCode = 0;
  std::uint32_t modifiers = 0;
  if (key == "brightness-down") {
    keyCode = BrightnessHotKeys::kBrightnessDownKeyCode;
  } else if (key == "brightness-up") {
    keyCode = BrightnessHotKeys::kBrightnessUpKeyCode;
  } else if (key == shortcut_names::toggleOrvane || key == shortcut_names::toggleEclipse) {
    const auto shortcut = delegate().shortcutRegistrar().shortcut(key);
    if (!shortcut) {
      error(std::string(key) + " has no shortcut");
      return true;
    }
    keyCode = shortcut->carbonKeyCode;
    modifiers = shortcut->carbonModifiers;
  } else {
    return false;
  }
  // The key equivalent is added only when there are modifiers, so the brightness keys print by
  // name alone.
  const std::string shown = modifiers == 0 ? std::string(key)
                                           : std::string(key) + " (" +
                                                 platform::describeKeyEquivalent(
                                                     Shortcut{keyCode, modifiers}.keyEquivalent()) +
                                                 ")";
  print(std::string(press ? "> press " : "> release ") + shown);
  if (press) {
    mac_->input().pressKey(keyCode, modifiers);
  } else {
    mac_->input().releaseKey(keyCode, modifiers);
  }
  return true;
}

// Refused while a menu is open. A left click opens the status menu, and the lines that follow then
// run inside runMenuSession.
void SimulationDriver::clickCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 1 || (args[1] != "left" && args[1] != "right")) {
    usage("click left|right");
  } else if (session_ != nullptr) {
    error("a menu is open (pick an item or close it first)");
  } else {
    print("> click " + std::string(args[1]));
    auto item = mac_->statusBar().item();
    if (args[1] == "left") {
      item->clickLeft();
    } else {
      item->clickRight();
    }
  }
}

void SimulationDriver::menuCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  // menu is not flagged noArguments in the table, so its count is checked here.
  if (argc != 0) {
    usage("menu (takes no arguments)");
  } else if (session_ == nullptr) {
    error("no menu is open (click left first)");
  } else {
    printMenu("status menu:", session_->menu());
  }
}

void SimulationDriver::pickCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc < 1) {
    usage("pick TITLE [> TITLE...]");
  } else if (session_ == nullptr) {
    error("no menu is open (click left first)");
  } else {
    // The path is split from the raw rest of the line, so titles with spaces work; pick returns
    // false when no enabled item matches.
    const auto path = sim::menuPath(restOfLine(line, args, 1));
    print("> pick " + sim::menuPathText(path));
    if (!session_->pick(path)) error("no enabled item '" + sim::menuPathText(path) + "' in the open menu");
  }
}

void SimulationDriver::sliderCommand(const CommandLine& call) {
  // Named out of the call, not bound: a lambda may not capture a structured binding everywhere.
  const auto& args = call.args;
  const std::size_t argc = call.argc;
  const std::string_view line = call.line;
  // Builds the menu path from word "first" to the end of the line, cutting it where the last word
  // starts when count leaves that word out. Called with (1, argc - 1), it always cuts. For "slider
  // Ring Light > Tone 0.5", argc is 5, rest is "Ring Light > Tone 0.5", and the cut falls where
  // "0.5" begins. The cut length is the distance from rest's start to the last word's characters,
  // which takes the words to point into line.
  auto menuPathOf = [&](std::size_t first, std::size_t count) {
    std::string_view rest = restOfLine(line, args, first);
    if (count < argc - first + 1) {
      // Leaves the last words out of the path (a slider's value).
      const std::string_view lastWord = args[argc];
      rest = rest.substr(0, static_cast<std::size_t>(lastWord.data() - rest.data()));
    }
    return sim::menuPath(rest);
  };
  // The value is always the last word. The count, the number and the open menu are checked in that
  // order.
  const auto value = argc >= 2 ? parseNumber(args[argc]) : std::nullopt;
  if (argc < 2) {
    usage("slider TITLE [> TITLE...] VALUE");
  } else if (!value) {
    error("'" + std::string(args[argc]) + "' is not a number");
  } else if (session_ == nullptr) {
    error("no menu is open (click left first)");
  } else {
    const auto path = menuPathOf(1, argc - 1);
    print("> slider " + sim::menuPathText(path) + " " + fixed(*value));
    if (!session_->moveSlider(path, *value))
      error("no slider '" + sim::menuPathText(path) + "' in the open menu");
  }
}

void SimulationDriver::closeMenuCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  // Reached from closeCommand whenever close has not exactly one argument, so any arguments here
  // get the usage.
  if (argc != 0) {
    usage("close [support|onboarding|whats-new|settings]");
  } else if (session_ == nullptr) {
    error("no menu is open");
  } else {
    print("> close the menu");
    session_->close();
  }
}

void SimulationDriver::dockCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  // The Dock menu is asked of the delegate on each call. "dock" alone prints it; "dock pick X"
  // takes the path from the third word on and chooses it through the status bar.
  const auto dockMenu = delegate().applicationDockMenu();
  if (argc == 0) {
    printMenu("dock menu:", *dockMenu);
  } else if (args[1] != "pick" || argc < 2) {
    usage("dock | dock pick TITLE");
  } else {
    const auto path = sim::menuPath(restOfLine(line, args, 2));
    print("> dock pick " + sim::menuPathText(path));
    if (!mac_->statusBar().choose(*dockMenu, path)) {
      error("no enabled item '" + sim::menuPathText(path) + "' in the Dock menu");
    }
  }
}

void SimulationDriver::pressCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  // Serves both press and release, with the command name choosing which. The count is checked
  // first, so a wrong count never sends a key; an unknown key name also gets the usage.
  if (argc != 1 || !pressOrRelease(command == "press", args[1])) {
    usage(std::string(command) + " brightness-up|brightness-down|toggleOrvane|toggleEclipse");
  }
}

void SimulationDriver::syskeyCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  const SystemKey* key = nullptr;
  for (const auto& k : kSystemKeys) {
    if (argc >= 1 && args[1] == k.name) key = &k;
  }
  // With no phase the key is sent down and then up. "down" or "up" sends only that event, so
  // "syskey mute up" sends just the release.
  const bool phaseOk = argc == 1 || (argc == 2 && (args[2] == "down" || args[2] == "up"));
  if (key == nullptr || !phaseOk) {
    usage("syskey brightness-up|brightness-down|volume-up|volume-down|mute [down|up]");
  } else {
    print("> system key " + std::string(args[1]) + (argc == 2 ? " " + std::string(args[2]) : std::string()));
    if (argc == 1 || args[2] == "down")
      mac_->input().sendSystemDefined({8, auxiliaryData(key->keyType, true)});
    if (argc == 1 || args[2] == "up")
      mac_->input().sendSystemDefined({8, auxiliaryData(key->keyType, false)});
  }
}

void SimulationDriver::mailboxCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc < 1) {
    usage("mailbox TEXT");
  } else {
    // The text is taken raw from the rest of the line, quotes included, then unescaped. The
    // printed line shows it as written, while the stored value has the escapes turned into
    // characters.
    const std::string_view written = restOfLine(line, args, 1);
    const std::string text = scriptText(written);
    print("> another process writes " + std::string(written) + " to the control mailbox");
    mac_->preferences().suite(ControlMailbox::kSuiteName).set(ControlMailbox::kStateKey, text);
  }
}

void SimulationDriver::pointerCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  // Exactly two words are needed, and both must be numbers; anything else leaves x or y empty and
  // gets the usage.
  const auto x = argc == 2 ? parseNumber(args[1]) : std::nullopt;
  const auto y = argc == 2 ? parseNumber(args[2]) : std::nullopt;
  if (!x || !y) {
    usage("pointer X Y (global points, y up from the main screen's bottom)");
  } else {
    print("> pointer " + fixed(*x, 1) + " " + fixed(*y, 1));
    mac_->input().setMouseLocation({*x, *y});
  }
}

// Reports shell changes, but only after the launch. The shortcut registrar reloads on every poll.
void SimulationDriver::pollShell() {
  if (!hasLaunched()) return;
  // A shortcut the script stored ("set Chordkeys_...") takes effect at once, as one recorded in
  // the Shortcuts pane does.
  delegate().shortcutRegistrar().reload();
  if (const auto item = mac_->statusBar().item()) {
    const std::string icon = item->imageName() + (item->imageIsTemplate() ? " (template)" : "");
    // The icon prints only when its name is not empty and it differs from the last one recorded.
    // shownIcon_ records even an empty name, so an icon that comes back after one is reported
    // again.
    if (!item->imageName().empty() && icon != shownIcon_) print("status icon " + icon);
    shownIcon_ = icon;
  }
  // Each ring light layer's opacity is recorded by its address. A layer prints only when the
  // previous poll saw it with a different opacity, so a new layer is silent the first time. Below
  // 0.5 reads as fading out, so a change from 1.0 to 0.2 prints "fades out". Replacing
  // ringOpacities_ afterwards drops layers that are gone.
  std::map<const void*, double> opacities;
  if (const auto& windows = delegate().ringLight().ringLightWindows()) {
    for (const auto& entry : *windows) {
      const auto& layer = entry.layerView->nsView()->ringLightLayer();
      if (!layer) continue;
      const double opacity = layer->opacity();
      opacities[layer.get()] = opacity;
      const auto before = ringOpacities_.find(layer.get());
      if (before == ringOpacities_.end() || before->second == opacity) continue;
      const auto screen = entry.window->screen();
      // A window with no screen, or a screen without an id, prints as display "none".
      const std::string display = screen && screen->displayId() ? std::to_string(*screen->displayId()) : "none";
      print("ring light on display " + display + (opacity < 0.5 ? " fades out" : " fades in"));
    }
  }
  ringOpacities_ = std::move(opacities);
}

}  // namespace orvane::driver

// The driver's commands: one table gives both what a script line runs and what --help says.
#include <algorithm>
#include <string>

#include "Orvane/Driver/ScriptLine.h"
#include "Orvane/Driver/SimulationDriver.h"

namespace orvane::driver {

namespace {

// Section headings of the help. commandHelp prints one whenever an entry's section differs in text
// from the last one printed, so the entries of a section must stay next to each other in the
// table, or the heading comes out twice.
constexpr std::string_view kStartUp =
    "Start-up (before the launch; any other command launches manually first):";
constexpr std::string_view kWindows = "The application's windows:";
constexpr std::string_view kEngine = "The engine and the machine:";
constexpr std::string_view kShell = "The shell:";

}  // namespace

// In the order of the help. A command listed on the line of the one before has no text of its
// own; a line with no name is help only (a command the section shares with another).
std::span<const SimulationDriver::Command> SimulationDriver::commands() {
  using D = SimulationDriver;
  // clang-format off
  static const Command kCommands[] = {
      {kStartUp, "user", &D::userCommand, {.beforeLaunch = true},
       "  user fresh|returning     a fresh install (no preferences) or a returning user (both\n"
       "                           onboardings seen, the install hit sent)\n"},
      {kStartUp, "set", &D::setCommand, {.beforeLaunch = true},
       "  set KEY VALUE            a preference, e.g. set launchType \"Launch and Enable\"\n"},
      {kStartUp, "battery", &D::batteryCommand, {.beforeLaunch = true},
       "  battery PERCENT [charging|discharging|charged]   the battery (also after the launch)\n"},
      {kStartUp, "low-power", &D::lowPowerCommand, {.beforeLaunch = true},
       "  low-power on|off         Low Power Mode (also after the launch)\n"},
      {kStartUp, "launch", &D::launchCommand, {.beforeLaunch = true},
       "  launch [manual|login]    the application starts: by hand (the Mac booted an hour ago)\n"
       "                           or at login (it booted 30 s ago)\n"},
      {kWindows, "open", &D::openCommand, {},
       "  open support|onboarding|whats-new|settings   opens the window as its menu item does\n"},
      {kWindows, "pane", &D::paneCommand, {},
       "  pane general|shortcuts|automations|about     clicks a pane of the settings window\n"},
      {kWindows, "close", &D::closeCommand, {},
       "  close WINDOW             the user closes one of those windows\n"},
      {kWindows, "button", &D::buttonCommand, {},
       "  button TITLE             presses a button of the open onboarding or what's-new window\n"
       "                           (Get Started, Go Bright!, Close Window, Continue; xmark closes)\n"},
      {kEngine, "enable", &D::enableCommand, {.noArguments = true},
       "  enable                   the user wants the boost on\n"},
      {kEngine, "disable", &D::disableCommand, {.noArguments = true},
       "  disable                  the user turns the boost off\n"},
      {kEngine, "toggle", &D::toggleCommand, {.noArguments = true},
       "  toggle                   the menu's toggle\n"},
      {kEngine, "stop", &D::stopCommand, {.noArguments = true},
       "  stop | restart | eclipse the engine's requests\n"},
      {kEngine, "restart", &D::restartCommand, {.noArguments = true}, {}},
      {kEngine, "eclipse", &D::eclipseCommand, {.noArguments = true}, {}},
      {kEngine, "lock", &D::lockCommand, {.noArguments = true},
       "  lock | unlock            the screen locks or unlocks\n"},
      {kEngine, "unlock", &D::unlockCommand, {.noArguments = true}, {}},
      {kEngine, "unplug", &D::plugCommand, {}, "  unplug ID | plug ID      a display goes or comes back\n"},
      {kEngine, "plug", &D::plugCommand, {}, {}},
      {kEngine, "brightness", &D::brightnessCommand, {},
       "  brightness ID LEVEL      the user sets a display's brightness (0...1) with the keys\n"},
      {kEngine, "edr", &D::edrCommand, {},
       "  edr ID VALUE [SECONDS]   the display's EDR value (1...100) now, or in a straight line\n"
       "                           over SECONDS; \"edr ID auto\" gives it back to the windows\n"},
      {kEngine, "gamma-fail", &D::gammaFailCommand, {},
       "  gamma-fail ID CODE       the display's table writes fail with CODE (0: they work again)\n"},
      {kEngine, "refuse-restore", &D::refuseRestoreCommand, {},
       "  refuse-restore ID on|off the display ignores the colour restore, or no longer does\n"},
      {kEngine, "answer", &D::answerCommand, {},
       "  answer TITLE             clicks the button TITLE of the oldest open alert\n"},
      {kEngine, "video", &D::videoCommand, {},
       "  video ID ready|failed|unknown  the status of the display's fallback video\n"},
      {kEngine, "invert", &D::invertCommand, {},
       "  invert on|off            accessibility colour inversion\n"},
      {kEngine, {}, nullptr, {},
       "  set KEY VALUE            a preference (true/false, a number, or a text)\n"},
      {kEngine, "wait", &D::waitCommand, {},
       "  wait SECONDS             virtual time passes (0...86400 at a time)\n"},
      {kEngine, "quit", &D::quitCommand, {.noArguments = true},
       "  quit                     the program terminates through the application delegate (so\n"
       "                           does the end of the input, and the menu's Quit Orvane)\n"},
      {kShell, "click", &D::clickCommand, {},
       "  click left|right         clicks the status item; a left click opens the status menu, and\n"
       "                           the next lines run with it open until one picks or closes\n"},
      {kShell, "menu", &D::menuCommand, {}, "  menu                     prints the open menu\n"},
      {kShell, "pick", &D::pickCommand, {},
       "  pick TITLE [> TITLE...]  chooses an item by its title path, e.g. pick Ring Light > Enable\n"
       "                           Ring Light; its action runs after the menu closed\n"},
      {kShell, "slider", &D::sliderCommand, {},
       "  slider TITLE > TITLE V   moves a slider of the open menu, e.g. slider Ring Light > Tone 0.5\n"},
      {kShell, {}, nullptr, {},
       "  close                    dismisses the open menu (close WINDOW: see above)\n"},
      {kShell, "dock", &D::dockCommand, {},
       "  dock | dock pick TITLE   prints the Dock menu, or chooses from it\n"},
      {kShell, "press", &D::pressCommand, {},
       "  press|release KEY        brightness-up, brightness-down (hot keys), toggleOrvane,\n"
       "                           toggleEclipse (the global shortcuts as they are set)\n"},
      {kShell, "release", &D::pressCommand, {}, {}},
      {kShell, "syskey", &D::syskeyCommand, {},
       "  syskey NAME [down|up]    a system-defined key event (brightness-up, brightness-down,\n"
       "                           volume-up, volume-down, mute), pressed and released by default\n"},
      {kShell, "mailbox", &D::mailboxCommand, {},
       "  mailbox TEXT             another process writes TEXT to the control mailbox (a quoted\n"
       "                           TEXT may hold \\n, \\t, \\r)\n"},
      {kShell, "pointer", &D::pointerCommand, {},
       "  pointer X Y              moves the pointer (global points, y up)\n"},
  };
  // clang-format on
  return kCommands;
}

// Builds the help by walking the table in order. Entries with empty help add nothing: these are
// restart, eclipse, unlock, plug and release, which the entry before each one already lists on its
// line. The section starts empty, so the first entry with help always prints its heading, and each
// later heading prints when the section text changes. Help-only rows with no name, such as the
// second set line, add their text even though execute never finds them.
std::string SimulationDriver::commandHelp() {
  std::string help = "Commands, one per line (\"#\" starts a comment):\n";
  std::string_view section;
  for (const Command& command : commands()) {
    if (command.help.empty()) continue;
    if (command.section != section) {
      section = command.section;
      help += std::string(section) + "\n";
    }
    help += command.help;
  }
  return help;
}

// Runs one script line and returns whether the script goes on. Once quit_ is set, every later call
// returns false at once, without counting the line. lineNumber_ counts every line passed in, blank
// and comment-only lines included.
bool SimulationDriver::execute(std::string_view line) {
  if (quit_) return false;
  ++lineNumber_;
  // Everything from the first '#' is dropped, even inside quotes. The stripped line is also what
  // restOfLine later reads for pick, mailbox and the like.
  if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  auto args = words(line);
  // A blank or comment-only line neither launches the application nor settles, so it changes
  // nothing in the simulation.
  if (args.empty()) return true;
  const std::string_view name = args[0];
  const auto table = commands();
  // Looks up only entries that have a run method, since the help-only rows have none. Every named
  // entry is unique, so the first match is the only one.
  const auto found = std::find_if(table.begin(), table.end(), [&](const Command& command) {
    return command.run && command.name == name;
  });
  const Command* command = found == table.end() ? nullptr : &*found;
  // Only the commands that set the stage run before the launch; an unknown one launches too.
  if (!hasLaunched() && !(command && command->flags.beforeLaunch)) launch(false);
  // Checked again because launching may have set quit_; in that case this line's command is not
  // run and the script stops.
  if (quit_) return false;
  // argc counts the words after the name. For "edr 2 50 3", args holds four words and argc is 3,
  // so handlers read args[1] through args[argc].
  const std::size_t argc = args.size() - 1;
  if (!command) {
    error("unknown command '" + std::string(name) + "'");
  } else if (command->flags.noArguments && argc != 0) {
    usage(std::string(name) + " (takes no arguments)");
  } else {
    (this->*command->run)(CommandLine{name, std::move(args), argc, line});
  }
  // Settles after every non-blank line, whether the command worked, failed or was unknown.
  settle();
  return !quit_;
}

void SimulationDriver::usage(std::string_view form) {
  error("usage: " + std::string(form));
}

// With word x2 and what "a display id", this reports "'x2' is not a display id".
void SimulationDriver::notANumber(std::string_view word, std::string_view what) {
  error("'" + std::string(word) + "' is not " + std::string(what));
}

// Resolves a display word for the commands that take an ID. It returns null both when the word is
// not a display id and when no such display is connected, after reporting the reason, so callers
// only need to test the result. The display list is queried only once the word parses.
sim::SimScreenRef SimulationDriver::connectedDisplay(std::string_view word) {
  const auto id = parseDisplayId(word);
  auto screen = id ? mac_->displays().screen(*id) : nullptr;
  if (!id) {
    notANumber(word, "a display id");
  } else if (!screen) {
    error("no display " + std::to_string(*id) + " is connected");
  }
  return screen;
}

// "close WINDOW" closes one of the application's windows; a bare "close" dismisses the open menu.
void SimulationDriver::closeCommand(const CommandLine& call) {
  // Exactly one argument names a window. Any other count goes to closeMenuCommand, which dismisses
  // the menu for zero arguments and reports its usage otherwise, so "close settings now" gets the
  // usage text.
  if (call.argc == 1) {
    closeWindowCommand(call);
  } else {
    closeMenuCommand(call);
  }
}

}  // namespace orvane::driver

// The driver's screens: the onboarding and what's-new screens in the shell's windows, what they
// show as it changes, and the buttons a script presses on them.
#include <array>
#include <string>
#include <variant>

#include "Orvane/Driver/ScriptLine.h"
#include "Orvane/Driver/SimulationDriver.h"
#include "Orvane/Screens/ViewModelTable.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Platform/Sim/SimWindows.h"

namespace orvane::driver {

namespace {

// Reads a boolean property, with false as the fallback given to viewBool.
bool flag(const platform::ViewModel& model, std::string_view name) {
  return viewBool(model.property(name), false);
}

// Reads a numeric property: a double as it is, anything else through viewInteger with 0 as the
// fallback. So an integer countdown of 3 compares as 3.0.
double number(const platform::ViewModel& model, std::string_view name) {
  const ViewValue value = model.property(name);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  return static_cast<double>(viewInteger(value, 0));
}

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// A button the user can press now: its title and the view model's action.
struct ShownButton {
  const char* title;
  const char* action;
};

// Lists the buttons a script may press. A screen that is not live offers none, not even xmark.
// Otherwise xmark comes first. What's-new adds Continue on its first page. Onboarding adds Get
// Started on the first page, and on the second page adds Go Bright! while the explanation shows.
// It adds Close Window only once the countdown is below 1 and the close button shows, so a
// countdown of 1 still hides it.
std::vector<ShownButton> shownButtons(ScreenKind kind, const platform::ViewModel& model) {
  std::vector<ShownButton> buttons{{"xmark", "close"}};
  if (!flag(model, "live")) return {};
  if (kind == ScreenKind::whatsNew) {
    if (flag(model, "showFirstPage")) buttons.push_back({"Continue", "finish"});
    return buttons;
  }
  if (flag(model, "showFirstPage")) buttons.push_back({"Get Started", "getStarted"});
  if (flag(model, "showSecondPage")) {
    if (flag(model, "showExplanation")) buttons.push_back({"Go Bright!", "goBright"});
    if (number(model, "countdown") < 1 && flag(model, "showCloseButton")) {
      buttons.push_back({"Close Window", "closeWindow"});
    }
  }
  return buttons;
}

// What the onboarding screen shows: its visible texts and [buttons], the top row's close
// button left out.
std::string describeOnboarding(const platform::ViewModel& model) {
  std::string out;
  // Parts are joined with single spaces, with none before the first.
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  if (flag(model, "showFirstPage")) {
    // The \n is written escaped, so the printed line shows a backslash and an n instead of
    // breaking.
    add("the intro page: \"Orvane\" \"Double your Brightness\\nSystem-Wide\" [Get Started]");
  } else {
    add("the small title \"Orvane\"");
  }
  if (flag(model, "showSecondPage")) {
    add("| the lift-off page:");
    // The length before the page's parts lets the check below print (empty) when the second page
    // adds nothing.
    const std::size_t page = out.size();
    if (flag(model, "showExplanation")) add("[Go Bright!] \"Raise your brightness to the max to start\"");
    const double countdown = number(model, "countdown");
    static constexpr std::array<const char*, 3> kDigits{"1", "2", "3"};
    // A digit prints only when the countdown equals it exactly and its showN flag is on. A
    // countdown of 2 with show2 on prints "2"; with show2 off, nothing prints.
    for (int n = 1; n <= 3; ++n) {
      const std::string shown = "show" + std::to_string(n);
      if (countdown == n && flag(model, shown)) add(inQuotes(kDigits[static_cast<std::size_t>(n - 1)]));
    }
    if (countdown < 1) {
      add(flag(model, "showText") ? "\"Your new max brightness\""
                                  : "\"Your new max brightness\" (growing in)");
      if (flag(model, "showCloseButton")) add("[Close Window]");
    }
    if (out.size() == page) add("(empty)");
  }
  if (flag(model, "showKeyboard")) {
    std::string keyboard = flag(model, "animateKeyboard") ? "| the keyboard picture"
                                                          : "| the keyboard picture (sliding in)";
    if (flag(model, "downTapped")) keyboard += ", brightness-down key lit";
    if (flag(model, "upTapped")) keyboard += ", brightness-up key lit";
    add(keyboard);
  }
  return out;
}

// Before the first page, only the gradient shows. After that: the quoted title and subtitle, then
// the text of each feature row that has one. Rows without a text key are skipped, and a features
// value that is not a list of records adds nothing.
std::string describeWhatsNew(const platform::ViewModel& model) {
  if (!flag(model, "showFirstPage")) return "the gradient";
  std::string out =
      inQuotes(viewText(model.property("title"))) + " " + inQuotes(viewText(model.property("subtitle")));
  const ViewValue features = model.property("features");
  if (const auto* rows = std::get_if<ViewRecords>(&features)) {
    for (const auto& row : *rows) {
      const auto it = row.find("text");
      if (it != row.end()) out += " " + inQuotes(scalarText(it->second));
    }
  }
  return out + " [Continue]";
}

std::string_view screenName(ScreenKind kind) {
  return kind == ScreenKind::whatsNew ? "what's-new" : "onboarding";
}

}  // namespace

// Returns the view model hosted in the onboarding or what's-new window. It returns null before the
// launch, with no window, with a closed window, or when the content view is not a simulated view.
std::shared_ptr<platform::ViewModel> SimulationDriver::openScreen(ScreenKind kind) {
  if (!hasLaunched()) return nullptr;
  const auto fitted =
      kind == ScreenKind::whatsNew ? delegate().windowRef_V2Onboarding() : delegate().windowRef_Onboarding();
  const platform::WindowRef window = fitted ? fitted->window() : nullptr;
  if (!window || window->isClosed()) return nullptr;
  const auto view = std::dynamic_pointer_cast<sim::SimView>(window->contentView());
  return view ? view->hostedModel() : nullptr;
}

// Reports screen changes. Each open screen's model is tracked, and try_emplace leaves an already
// tracked model and its last text alone. A new entry starts with empty text, so its first
// description always prints; later ones print only when they change. A model that is gone or no
// longer live reads "ended", is printed and is dropped from the map.
void SimulationDriver::pollScreens() {
  for (const ScreenKind kind : {ScreenKind::onboarding, ScreenKind::whatsNew}) {
    if (auto model = openScreen(kind)) shownScreens_.try_emplace(model, ShownScreen{kind, {}});
  }
  for (auto it = shownScreens_.begin(); it != shownScreens_.end();) {
    const auto model = it->first.lock();
    ShownScreen& screen = it->second;
    const std::string shown = !model || !flag(*model, "live")   ? std::string("ended")
                              : screen.kind == ScreenKind::whatsNew ? describeWhatsNew(*model)
                                                                    : describeOnboarding(*model);
    if (shown != screen.shown) {
      screen.shown = shown;
      print(std::string(screenName(screen.kind)) + " screen " + (shown == "ended" ? "ended" : "shows " + shown));
    }
    it = shown == "ended" ? shownScreens_.erase(it) : std::next(it);
  }
}

void SimulationDriver::buttonCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (args.size() < 2) {
    error("usage: button TITLE (of the open onboarding or what's-new window; xmark: its close button)");
    return;
  }
  // Takes the rest of the line without its quotes, so titles with spaces such as Go Bright! work.
  // Onboarding is searched before what's-new, and the first shown button with that title is
  // pressed; only buttons that shownButtons lists can be pressed.
  const std::string title(unquoted(restOfLine(line, args, 1)));
  for (const ScreenKind kind : {ScreenKind::onboarding, ScreenKind::whatsNew}) {
    // Held while its action runs: a button may close the window that holds the view.
    const auto model = openScreen(kind);
    if (!model) continue;
    for (const auto& button : shownButtons(kind, *model)) {
      if (title != button.title) continue;
      print("> button " + inQuotes(title) + " of the " + std::string(screenName(kind)) + " window");
      model->invoke(button.action, {});
      return;
    }
  }
  error("no button " + inQuotes(title) + " is shown in an open onboarding or what's-new window");
}

}  // namespace orvane::driver

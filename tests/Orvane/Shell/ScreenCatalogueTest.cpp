/*
 * Checks the screen catalogue against a fixed table of cases. Each screen kind must have exactly
 * one row. That row's pointer-to-member factory, view name, default size and three action names
 * must match its case. RecordingMaker overrides every factory to log its own name and return null,
 * so calling a row's factory shows which factory the row points at without building a model.
 */
#include "Orvane/Shell/ScreenCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Records which factory a row calls.
class RecordingMaker final : public ScreenModelMaker {
 public:
  // Factory names in call order. One row's call must leave exactly one entry here.
  std::vector<std::string> calls;
  Made supportModel(const Host&) override { return record("support"); }
  Made onboardingModel(const Host&) override { return record("onboarding"); }
  Made whatsNewModel(const Host&) override { return record("whatsNew"); }
  Made generalPaneModel(const Host&) override { return record("generalPane"); }
  Made shortcutsPaneModel(const Host&) override { return record("shortcutsPane"); }
  Made automationsPaneModel(const Host&) override { return record("automationsPane"); }
  Made aboutPaneModel(const Host&) override { return record("aboutPane"); }

 private:
  // Every override goes through here, so the list grows by one per call and the result is always a
  // null model, which the test never uses.
  Made record(std::string name) {
    calls.push_back(std::move(name));
    return nullptr;
  }
};

// Each kind has one row, and the row makes its own kind's model with its own view and actions.
TEST(ScreenCatalogue, EveryKindHasItsOwnRow) {
  // The row's action fields must compare equal to these views, the empty ones included.
  struct Case {
    ScreenKind kind;
    const char* factory;
    std::string_view qml;
    platform::Size size;
    std::string_view shown, closed, closeRequest;
  };
  const Case cases[] = {
      {ScreenKind::support, "support", "SupportScreen", {900, 600}, "", "", ""},
      {ScreenKind::onboarding,
       "onboarding",
       "OnboardingScreen",
       {800, 600},
       "windowOpened",
       "windowClosed",
       "close"},
      {ScreenKind::whatsNew,
       "whatsNew",
       "OnboardingV2Screen",
       {800, 600},
       "windowOpened",
       "windowClosed",
       "close"},
      {ScreenKind::generalPane, "generalPane", "GeneralView", {450, 300}, "paneShown", "", ""},
      {ScreenKind::shortcutsPane, "shortcutsPane", "ShortcutsPane", {450, 300}, "paneShown", "paneHidden", ""},
      {ScreenKind::automationsPane, "automationsPane", "AutomationsPane", {450, 300}, "paneShown", "", ""},
      {ScreenKind::aboutPane, "aboutPane", "AboutPane", {450, 300}, "paneShown", "", ""},
  };
  // The count check is fatal and comes first, so the loop cannot pass over a catalogue row that
  // the table lacks. The set then catches two rows sharing a kind, which would keep the count
  // equal while leaving some kind without a row.
  ASSERT_EQ(ScreenCatalogue::all().size(), std::size(cases));
  std::set<ScreenKind> kinds;
  for (const auto& entry : ScreenCatalogue::all()) kinds.insert(entry.kind);
  EXPECT_EQ(kinds.size(), std::size(cases)) << "one row per kind";

  // Each case looks its row up by kind, then calls that row's factory through the member pointer.
  for (const Case& c : cases) {
    const ScreenEntry& entry = ScreenCatalogue::of(c.kind);
    // A fresh maker per case, called with a null host, so exactly one recorded name proves the row
    // reaches its own kind's factory.
    RecordingMaker maker;
    (maker.*entry.makeModel)(nullptr);
    EXPECT_EQ(maker.calls, std::vector<std::string>{c.factory});
    EXPECT_EQ(entry.qmlName, c.qml);
    // The view name is streamed with each check so a failure names the row that broke.
    EXPECT_EQ(entry.defaultSize, c.size) << c.qml;
    EXPECT_EQ(entry.shownAction, c.shown) << c.qml;
    EXPECT_EQ(entry.closedAction, c.closed) << c.qml;
    EXPECT_EQ(entry.closeRequestAction, c.closeRequest) << c.qml;
  }
}

}  // namespace
}  // namespace orvane

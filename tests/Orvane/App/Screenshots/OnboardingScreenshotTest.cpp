// The onboarding windows drawn for real as the shell presents them (800 x 600, frameless, clear
// around the rounded screen), their models moved through their states on the simulated Mac's
// clock: the intro, the prompt with the keyboard, a countdown digit, the result and the
// what's-new page; and closed by their own buttons.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <string>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Shell/ModalWindowPresenter.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "support/QuickScreens.h"
#include "ScreenFixture.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
namespace names = notification_names;

class OnboardingScreenshotTest : public ::testing::Test, public ScreenFixture {
 protected:
  // The window as the shell presents it, its model told that it opened; time counts from then.
  platform::ViewModel& open(ScreenKind kind, const ModalWindowKind& windowKind) {
    auto windowRef = std::make_shared<HostWindowRef>();
    auto view = views.makeView(kind, windowRef);
    auto* screen = quickScreenOf(view);
    EXPECT_NE(screen, nullptr);
    fitted = presenter.presentFittedWindow(view, windowKind);
    windowRef->set(fitted->window());
    return screen->model();
  }

  Screenshot shoot(const std::string& name) {
    Screenshot shot = harness.capture(*fitted->window(), name);
    EXPECT_EQ(shot.image.size(), QSize(800, 600));
    // Clear outside the rounded corners; inside, the gradient runs from the top-leading corner
    // to the bottom-trailing one.
    for (const QPoint corner : {QPoint(1, 1), QPoint(798, 1), QPoint(1, 598), QPoint(798, 598)}) {
      EXPECT_EQ(shot.at(corner.x(), corner.y()).alpha(), 0) << name;
    }
    EXPECT_TRUE(colorsNear(shot.at(12, 12), QColor("#416390"), 12)) << name << shot.at(12, 12).name().toStdString();
    EXPECT_TRUE(colorsNear(shot.at(787, 500), QColor("#204574"), 12)) << name << shot.at(787, 500).name().toStdString();
    return shot;
  }
  void expectShows(const Screenshot& shot, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
      EXPECT_TRUE(shot.shows(text)) << text << " in " << shot.texts.join(" | ").toStdString();
    }
  }
  void expectHides(const Screenshot& shot, std::initializer_list<const char*> texts) {
    for (const char* text : texts) EXPECT_FALSE(shot.shows(text)) << text;
  }
  void pressBrightnessKey(std::int64_t direction) {
    mac.center().post(std::string(names::systemBrightnessChanged), {},
                      {{std::string(names::directionKey), platform::Value(direction)}});
  }
  // Lets the desktop's event loop turn (a click's consequences, a closed window's release).
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  ModalWindowPresenter presenter{harness.windows(), harness.screens(), harness.loop(), {}};
  std::shared_ptr<FittedModalWindow> fitted;
};

TEST_F(OnboardingScreenshotTest, TheFirstOnboardingFromTheIntroToTheResult) {
  platform::ViewModel& model = open(ScreenKind::onboarding, ModalWindowKind::onboarding());
  EXPECT_EQ(fitted->window()->frame().size(), (platform::Size{800, 600}));

  const Screenshot intro = shoot("onboarding-intro");
  expectShows(intro, {"Orvane", "Double your Brightness\nSystem-Wide", "Get Started"});
  expectHides(intro, {"Go Bright!"});
  // The white "Get Started" pill, and the big title's orange-to-yellow fill.
  EXPECT_EQ(intro.at(330, 541), QColor(Qt::white));
  EXPECT_GT(intro.pixelsNear(QColor(255, 170, 10), 40), 1500);

  // "Get Started", then the prompt with the keyboard picture; a second after the picture came
  // in, the brightness-up key lights up.
  ASSERT_TRUE(harness.click(*fitted->window(), "Get Started"));
  settle();
  mac.advance(1800ms);
  ASSERT_EQ(model.property("showExplanation"), platform::ViewValue(true));
  mac.advance(1200ms);
  pressBrightnessKey(1);
  ASSERT_EQ(model.property("upTapped"), platform::ViewValue(true));
  const Screenshot prompt = shoot("onboarding-prompt");
  expectShows(prompt, {"Orvane", "Go Bright!", "Raise your brightness to the max to start"});
  expectHides(prompt, {"Get Started", "Double your Brightness\nSystem-Wide"});
  // The white "Go Bright!" pill; the keyboard picture in the bottom-trailing corner, its
  // brightness-up key lit and its brightness-down key not.
  EXPECT_EQ(prompt.at(330, 278), QColor(Qt::white));
  EXPECT_TRUE(colorsNear(prompt.at(420, 590), QColor("#111112"), 12)) << prompt.at(420, 590).name().toStdString();
  EXPECT_GT(prompt.at(643, 560).red(), prompt.at(566, 560).red() + 80);
  EXPECT_GT(prompt.at(643, 560).red(), prompt.at(643, 560).blue() + 50);

  // "Go Bright!": the countdown.
  ASSERT_TRUE(harness.click(*fitted->window(), "Go Bright!"));
  settle();
  mac.advance(2s);
  ASSERT_EQ(model.property("show2"), platform::ViewValue(true));
  const Screenshot digit = shoot("onboarding-countdown");
  expectShows(digit, {"2"});
  expectHides(digit, {"Go Bright!", "3", "1"});
  EXPECT_GT(digit.inkIn({340, 220, 120, 160}), 1500);

  mac.advance(4s);
  const Screenshot result = shoot("onboarding-result");
  expectShows(result, {"Your new max brightness", "Close Window"});
  expectHides(result, {"2"});
  // "Close Window" on the bright background: yellow at its leading end, orange at its trailing.
  EXPECT_TRUE(colorsNear(result.at(335, 458), QColor(255, 213, 72), 16)) << result.at(335, 458).name().toStdString();
  EXPECT_TRUE(colorsNear(result.at(460, 458), QColor(255, 166, 32), 16)) << result.at(460, 458).name().toStdString();

  // "Close Window" closes the window from inside its click.
  ASSERT_TRUE(harness.click(*fitted->window(), "Close Window"));
  EXPECT_TRUE(spinUntil([&] { return fitted->window()->isClosed(); }));
  EXPECT_EQ(mac.preferences().standard().exactBool("seenOnboarding"), true);
}

TEST_F(OnboardingScreenshotTest, TheWhatsNewPageAndItsContinue) {
  open(ScreenKind::whatsNew, ModalWindowKind::whatsNew());
  const Screenshot page = shoot("onboarding-whats-new");
  expectShows(page, {"Orvane 2.0", "CLARITY MODE UPDATE", "🔆 Even more seamless", "🔋 99% Less CPU Usage",
                     "🎥 Better video support", "🌙 Eclipse Mode", "Continue"});
  // The small title stays hidden; "Continue" on the bright background.
  EXPECT_EQ(page.texts.count("Orvane"), 0);
  EXPECT_TRUE(colorsNear(page.at(355, 541), QColor(255, 213, 72), 16)) << page.at(355, 541).name().toStdString();
  EXPECT_TRUE(colorsNear(page.at(445, 541), QColor(255, 166, 32), 16)) << page.at(445, 541).name().toStdString();
  ASSERT_TRUE(harness.click(*fitted->window(), "Continue"));
  EXPECT_TRUE(spinUntil([&] { return fitted->window()->isClosed(); }));
  EXPECT_EQ(mac.preferences().standard().exactBool("seenV2Onboarding"), true);
}

// Without a title bar, the window moves by its background; the user closes it with the close
// button of its top row.
TEST_F(OnboardingScreenshotTest, MovedByItsBackgroundAndClosedByItsCloseButton) {
  open(ScreenKind::onboarding, ModalWindowKind::onboarding());
  harness.capture(*fitted->window(), "onboarding-before-close");
  auto& desktop = static_cast<platform::desktop::DesktopWindow&>(*fitted->window());
  EXPECT_TRUE(desktop.qwindow()->flags().testFlag(Qt::FramelessWindowHint));
  ASSERT_TRUE(harness.clickAt(desktop, {400, 430}));
  EXPECT_EQ(desktop.backgroundMoves(), 1);
  // A press that a button takes moves nothing.
  ASSERT_TRUE(harness.click(desktop, "Get Started"));
  EXPECT_EQ(desktop.backgroundMoves(), 1);

  ASSERT_TRUE(harness.clickAt(*fitted->window(), {46, 54}));
  EXPECT_TRUE(spinUntil([&] { return fitted->window()->isClosed(); }));
  EXPECT_EQ(mac.preferences().standard().exactBool("seenOnboarding"), true);
  EXPECT_EQ(mac.preferences().standard().exactBool("seenV2Onboarding"), true);
}

}  // namespace
}  // namespace orvane::testing

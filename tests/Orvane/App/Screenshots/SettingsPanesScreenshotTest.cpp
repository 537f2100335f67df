// The settings panes drawn for real in a fixed state: each picture holds its texts, its controls
// in the accent colour where they are on, and goes to the build's pictures folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include "Orvane/Shell/ScreenCatalogue.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "ScreenFixture.h"

namespace orvane::testing {
namespace {

class SettingsPanesScreenshotTest : public ::testing::Test, public ScreenFixture {
 protected:
  explicit SettingsPanesScreenshotTest(ApplicationSettings settings = aboutSettings())
      : ScreenFixture(std::move(settings)) {}

  static ApplicationSettings aboutSettings() {
    ApplicationSettings settings;
    settings.about.productProfileUrl = "https://social.example/orvane";
    settings.about.makers = {
        {{"Ada Quill", "https://social.example/ada"}, {"Lin Moss", "https://social.example/lin"}}};
    return settings;
  }

  Screenshot shoot(ScreenKind kind, const std::string& name) {
    auto view = views.makeView(kind, std::make_shared<HostWindowRef>());
    window = harness.showInWindow(view, name, ScreenCatalogue::of(kind).defaultSize);
    Screenshot shot = harness.capture(*window, name);
    EXPECT_EQ(shot.image.width(), 450);
    EXPECT_FALSE(shot.isBlank());
    // The pane's background, in its top-left corner.
    EXPECT_TRUE(colorsNear(shot.at(3, 3), QColor("#ECECEC")));
    return shot;
  }

  void expectShows(const Screenshot& shot, std::initializer_list<const char*> texts) {
    for (const char* text : texts)
      EXPECT_TRUE(shot.shows(text)) << text << " in " << shot.texts.join(" | ").toStdString();
  }

  platform::Preferences& standard() { return mac.preferences().standard(); }

  platform::WindowRef window;
};

TEST_F(SettingsPanesScreenshotTest, General) {
  standard().set("launchType", std::string("Launch and Enable"));
  standard().set("syncBrightness", true);
  const Screenshot shot = shoot(ScreenKind::generalPane, "settings-general");
  expectShows(shot, {"Launch at Login:", "Launch and Enable", "Use Displays:", "All Displays", "Dock Icon:",
                     "Show Dock Icon", "Sync Brightness:", "Orvane Indicator:", "Hide Orvane Indicator",
                     "Fallback HDR Mode:", "Control how Orvane behaves when you restart your Mac.",
                     "Only enable this if you are having issues."});
  // Two boxes ticked (the Dock icon by default, brightness sync as stored) and two pop-ups'
  // arrows: the accent colour shows.
  EXPECT_GT(shot.pixelsNear(QColor("#007AFF"), 30), 4 * 100);
  EXPECT_GT(shot.image.height(), 300);
  // Showing the pane loaded what is stored and re-registered the login item.
  EXPECT_EQ(loginItem.calls, std::vector<bool>{true});

  // A click on a check box reaches the preferences through the model.
  ASSERT_TRUE(harness.click(*window, "Sync Brightness"));
  EXPECT_EQ(standard().object("syncBrightness"), std::optional<platform::PrefValue>(false));
}

TEST_F(SettingsPanesScreenshotTest, Automations) {
  mac.power().makePortable();
  standard().set("turnOffBelowBattery", true);
  standard().set("turnOffBelowBatteryPercentage", std::int64_t{25});
  const Screenshot shot = shoot(ScreenKind::automationsPane, "settings-automations");
  expectShows(shot, {"Battery:", "Turn off Orvane below battery percentage", "Turn off below:", "25%",
                     "Time:", "Turn Orvane off after time", "Turn off after:", "20 minutes",
                     "Low Power Mode:", "Disable on Low Power Mode"});
  EXPECT_GT(shot.pixelsNear(QColor("#007AFF"), 30), 2 * 100);

  // The timer rule switched on: its picker can be used.
  ASSERT_TRUE(harness.click(*window, "Turn Orvane off after time"));
  EXPECT_EQ(standard().object("autoTurnOffEnabled"), std::optional<platform::PrefValue>(true));
}

// A pop-up button's list opens in full as a menu of the desktop: over the button with the chosen
// item (ticked) under the pointer, as wide as the button at least, and beyond the pane's window
// where the list needs the room. Pictures of the screen's windows cannot show it: the menu itself
// is looked at while it is open.
TEST_F(SettingsPanesScreenshotTest, APopUpListOpensInFullAsAMenuOverItsButton) {
  standard().set("autoTurnOffEnabled", true);
  shoot(ScreenKind::automationsPane, "settings-automations-timer");
  QQuickItem* shownText = harness.itemShowing(*window, "20 minutes");
  ASSERT_NE(shownText, nullptr);
  QQuickItem* button = shownText->parentItem();
  const QRectF buttonPlace(button->mapToGlobal(QPointF(0, 0)), QSizeF(button->width(), button->height()));
  const QRect paneWindow = static_cast<platform::desktop::DesktopWindow&>(*window).qwindow()->geometry();

  QStringList texts;
  QString ticked;
  QRect menuPlace;
  QRect chosenPlace;
  int rowsShown = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    watch.stop();
    menuPlace = menu->geometry();
    for (QAction* action : menu->actions()) {
      texts << action->text();
      if (action->isChecked()) {
        ticked = action->text();
        chosenPlace = QRect(menu->mapToGlobal(menu->actionGeometry(action).topLeft()),
                            menu->actionGeometry(action).size());
      }
      if (menu->rect().contains(menu->actionGeometry(action))) ++rowsShown;
    }
    menu->grab().save(QString::fromStdString((ScreenshotHarness::folder() / "settings-automations-minutes-menu.png").string()));
    // The user picks 45 minutes.
    QAction* pick = menu->actions().value(8);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(pick).center());
  });
  watch.start(10);
  ASSERT_TRUE(harness.click(*window, "20 minutes"));
  ASSERT_TRUE(spinUntil([&] { return !texts.isEmpty() && !QApplication::activePopupWidget(); }));

  ASSERT_EQ(texts.size(), 24);
  EXPECT_EQ(texts.front(), "5 minutes");
  EXPECT_EQ(texts.back(), "120 minutes");
  EXPECT_EQ(ticked, "20 minutes");
  EXPECT_EQ(rowsShown, 24);  // no row scrolled away
  EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(menuPlace));
  EXPECT_FALSE(paneWindow.contains(menuPlace));
  EXPECT_GE(menuPlace.width(), static_cast<int>(buttonPlace.width()));
  EXPECT_TRUE(chosenPlace.contains(buttonPlace.center().toPoint()));
  EXPECT_EQ(standard().object("autoTurnOffAfterMinutes"), std::optional<platform::PrefValue>(std::int64_t{45}));
  EXPECT_TRUE(spinUntil([&] { return harness.itemShowing(*window, "45 minutes") != nullptr; }));
}

TEST_F(SettingsPanesScreenshotTest, About) {
  coin = true;  // the second maker first
  const Screenshot shot = shoot(ScreenKind::aboutPane, "settings-about");
  expectShows(shot, {"Orvane", "Version: 1.0.0 (Build 1)", "Made by", "Lin Moss", "&", "Ada Quill",
                     "Orvane on Twitter"});
  EXPECT_LT(shot.texts.indexOf("Lin Moss"), shot.texts.indexOf("Ada Quill"));
  // The icon's blue and the makers' names in the credits blue.
  EXPECT_GT(shot.pixelsNear(QColor("#2F5282"), 40), 1000);
  EXPECT_GT(shot.pixelsNear(QColor("#3F97F6"), 70), 15);

  // The makers' and the product's links go to the desktop's URL opener.
  ASSERT_TRUE(harness.click(*window, "Ada Quill"));
  ASSERT_TRUE(harness.click(*window, "Orvane on Twitter"));
  EXPECT_EQ(mac.workspace().openedUrls(),
            (std::vector<std::string>{"https://social.example/ada", "https://social.example/orvane"}));
}

// A settings file without the makers, as every installation starts.
class AboutWithoutSettingsScreenshotTest : public SettingsPanesScreenshotTest {
 protected:
  AboutWithoutSettingsScreenshotTest() : SettingsPanesScreenshotTest(ApplicationSettings{}) {}
};

TEST_F(AboutWithoutSettingsScreenshotTest, NoMakersNoCreditsLine) {
  const Screenshot shot = shoot(ScreenKind::aboutPane, "settings-about-unset");
  expectShows(shot, {"Orvane", "Version: 1.0.0 (Build 1)", "Orvane on Twitter"});
  // Not "Made by &" with two empty buttons.
  EXPECT_FALSE(shot.shows("Made by")) << shot.texts.join(" | ").toStdString();
  EXPECT_FALSE(shot.shows("&"));
}

// Maker names come from the user's settings file: shown as written, never as markup (an <img>
// in one would be fetched over plain http).
class AboutWithMarkupScreenshotTest : public SettingsPanesScreenshotTest {
 protected:
  AboutWithMarkupScreenshotTest() : SettingsPanesScreenshotTest(markupSettings()) {}
  static ApplicationSettings markupSettings() {
    ApplicationSettings settings = aboutSettings();
    settings.about.makers = {{{"<b>Ada</b> <img src=\"http://127.0.0.1:9/x.png\">", "https://social.example/ada"},
                              {"<i>Lin</i>", "https://social.example/lin"}}};
    return settings;
  }
};

TEST_F(AboutWithMarkupScreenshotTest, MakerNamesShowAsWritten) {
  const Screenshot shot = shoot(ScreenKind::aboutPane, "settings-about-markup");
  expectShows(shot, {"<b>Ada</b> <img src=\"http://127.0.0.1:9/x.png\">", "<i>Lin</i>"});
}

}  // namespace
}  // namespace orvane::testing

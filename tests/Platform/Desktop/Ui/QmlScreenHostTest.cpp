#include "Platform/Desktop/Ui/QmlScreenHost.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <QtTest/QTest>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "../DesktopTestSupport.h"
#include "support/QuickScreens.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Ui/QmlScreenContent.h"
#include "Platform/Desktop/Quick/QmlViewModel.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"
#include "support/TemporaryFolder.h"

using namespace std::chrono_literals;
using namespace orvane::platform;
using namespace orvane::platform::desktop;
using orvane::testing::quickScreenOf;
using orvane::testing::spinUntil;

namespace {

// A screen's view model as the screens write them: a title (read-only), a switch (writable),
// a list of rows and one action.
class FakeScreen final : public ViewModel {
 public:
  std::vector<std::string> propertyNames() const override { return {"title", "enabled", "rows"}; }
  std::vector<std::string> actionNames() const override { return {"refresh"}; }
  ViewValue property(std::string_view name) const override {
    if (name == "title") return title;
    if (name == "enabled") return enabled;
    if (name == "rows") return rows;
    return std::monostate{};
  }
  bool isWritable(std::string_view name) const override { return name == "enabled"; }
  bool setProperty(std::string_view name, const ViewValue& value) override {
    if (name != "enabled" || !std::holds_alternative<bool>(value)) return false;
    enabled = std::get<bool>(value);
    notify();
    return true;
  }
  bool invoke(std::string_view action, const std::vector<ViewScalar>& arguments) override {
    if (action != "refresh") return false;
    calls.push_back(arguments);
    return true;
  }
  Observation observeChanged(std::function<void()> handler) override {
    const int id = next++;
    handlers[id] = std::move(handler);
    return Observation([this, id] { handlers.erase(id); });
  }
  void notify() {
    for (auto& [id, h] : std::map(handlers)) h();
  }

  std::string title = "Hello";
  bool enabled = false;
  ViewRecords rows{{{"name", std::string("first")}, {"count", std::int64_t{2}}}};
  std::vector<std::vector<ViewScalar>> calls;
  std::map<int, std::function<void()>> handlers;
  int next = 0;
};

class QmlScreenHostTest : public ::testing::Test {
 protected:
  QtMainLoop loop;
  XDisplayHandle x;
  DesktopScreens screens{loop, x};
  DesktopWindows windows{screens, x, ORVANE_TEST_RESOURCES};
  QmlScreenHost host{windows, ORVANE_TEST_QML, orvane::testing::quickScreensInProcess()};

  // A titled window that a close keeps, as the settings window is kept, to show a screen in.
  WindowRef keptWindow() {
    WindowInit init;
    init.contentRect = {100, 100, 320, 100};
    init.styleMask = kStyleMaskTitled | kStyleMaskClosable;
    auto window = windows.createWindow(init);
    auto props = window->props();
    props.releasedWhenClosed = false;
    window->setProps(props);
    return window;
  }
};

TEST_F(QmlScreenHostTest, TheQtQuickSideComesWithTheFirstScreenWhichBindsItsViewModelBothWays) {
  auto model = std::make_shared<FakeScreen>();
  EXPECT_EQ(host.makeView("NoSuchScreen", model, {320, 100}), nullptr);
  EXPECT_EQ(host.makeView("../qml/TestScreen", model, {320, 100}), nullptr);
  EXPECT_FALSE(host.hasQuick());
  EXPECT_FALSE(host.hasEngine());

  auto view = host.makeView("TestScreen", model, {320, 100});
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(host.hasQuick());
  // The screen and the engine come when the view first needs them.
  EXPECT_FALSE(host.hasEngine());
  QmlScreenView* screen = quickScreenOf(view);
  EXPECT_TRUE(host.hasEngine());
  ASSERT_NE(screen, nullptr);
  QQuickItem* root = screen->rootItem();
  EXPECT_EQ(root->property("shownTitle").toString(), "Hello");
  EXPECT_EQ(root->property("shownRows").toInt(), 1);
  EXPECT_EQ(root->property("firstRow").toString(), "first");
  // The view sizes itself from the item.
  EXPECT_EQ(view->fittingSize(), (Size{320, 80}));

  // The model changes: the bindings follow, and the view asks its window for the new size.
  std::vector<Size> requests;
  view->setContentSizeRequestHandler([&](Size size) { requests.push_back(size); });
  model->title = "Changed";
  model->rows.push_back({{"name", std::string("second")}});
  model->notify();
  EXPECT_EQ(root->property("shownTitle").toString(), "Changed");
  EXPECT_EQ(root->property("shownRows").toInt(), 2);
  EXPECT_EQ(requests, (std::vector<Size>{{320, 120}}));

  // The view writes a switch; a read-only property stays the model's.
  QMetaObject::invokeMethod(root, "flip");
  EXPECT_TRUE(model->enabled);
  QMetaObject::invokeMethod(root, "rename", Q_ARG(QVariant, QVariant(QStringLiteral("Mine"))));
  EXPECT_EQ(model->title, "Changed");

  QVariant result;
  QMetaObject::invokeMethod(root, "refresh", Q_RETURN_ARG(QVariant, result));
  EXPECT_TRUE(result.toBool());
  ASSERT_EQ(model->calls.size(), 1u);
  EXPECT_EQ(model->calls[0], (std::vector<ViewScalar>{std::int64_t{7}, std::string("x")}));
}

// Closing the last screen's window lets go of its Qt Quick window and item and of the QML engine;
// the view keeps the model, and the screen comes back with it when the view is shown again.
TEST_F(QmlScreenHostTest, TheQtQuickPartsGoWithTheWindowAndComeBackWithTheView) {
  auto model = std::make_shared<FakeScreen>();
  std::weak_ptr<FakeScreen> alive = model;
  auto view = host.makeView("TestScreen", std::move(model), {320, 100});
  ASSERT_NE(view, nullptr);
  QmlScreenContent* content = QmlScreenHost::screenOf(view);
  ASSERT_NE(content, nullptr);
  QPointer<QQuickWindow> quick = quickScreenOf(view)->quickWindow();
  EXPECT_FALSE(quick->isVisible());

  auto window = keptWindow();
  window->setContentView(view);
  window->makeKeyAndOrderFront();
  auto& desktop = static_cast<DesktopWindow&>(*window);
  ASSERT_NE(desktop.qwindow(), nullptr);
  EXPECT_EQ(quick->parent(), desktop.qwindow());
  EXPECT_EQ(quick->geometry(), QRect(0, 0, 320, 100));
  EXPECT_EQ(quickScreenOf(view)->rootItem()->height(), 100);
  ASSERT_TRUE(spinUntil([&] { return quick->isExposed(); }));
  EXPECT_TRUE(quickScreenOf(view)->visibleTexts().contains("Hello"));
  // In its window when the loop turned: kept.
  EXPECT_TRUE(content->isBuilt());

  // A click gives the screen the keyboard.
  window->makeKeyAndOrderFront();
  QTest::mouseClick(quick, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(spinUntil([&] { return quick->isActive(); }));

  // A picture of the window holds the screen's pixels.
  const QImage picture = desktop.snapshot();
  ASSERT_EQ(picture.size(), QSize(320, 100));
  EXPECT_EQ(QColor(picture.pixel(5, 5)), QColor("#20457a"));

  // A new size moves the screen with its view.
  window->setContentSize({320, 160});
  EXPECT_EQ(quick->geometry(), QRect(0, 0, 320, 160));

  // Closed: the screen leaves the window at once, and its Qt Quick parts go when the loop turns.
  window->close();
  EXPECT_EQ(quick->parent(), nullptr);
  EXPECT_FALSE(quick->isVisible());
  ASSERT_TRUE(spinUntil([&] { return quick.isNull(); }));
  EXPECT_FALSE(content->isBuilt());
  EXPECT_FALSE(host.hasEngine());
  EXPECT_TRUE(spinUntil([&] { return host.givenBack() == 1; }));
  EXPECT_FALSE(alive.expired());

  // Shown again with its view: made anew, bound to the same model, inside the window.
  alive.lock()->title = "Again";
  window->setContentView(view);
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(host.hasEngine());
  QmlScreenView* again = quickScreenOf(view);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->quickWindow()->parent(), desktop.qwindow());
  EXPECT_EQ(again->rootItem()->property("shownTitle").toString(), "Again");
  QMetaObject::invokeMethod(again->rootItem(), "flip");
  EXPECT_TRUE(alive.lock()->enabled);

  // Out of the window: let go of again. The view keeps its model, and lets go of it when it goes.
  window->setContentView(nullptr);
  ASSERT_TRUE(spinUntil([&] { return !content->isBuilt(); }));
  EXPECT_FALSE(host.hasEngine());
  EXPECT_FALSE(alive.expired());
  view.reset();
  EXPECT_TRUE(alive.expired());
}

// A screen made while its key catcher catches (a shortcut recorder shown again while it records)
// has the keyboard once it is in its window, and goes with the window leaving none of its items
// behind as the keyboard's.
TEST_F(QmlScreenHostTest, AScreenMadeWhileItCatchesKeysHasTheKeyboardAndGoesCleanly) {
  auto model = std::make_shared<FakeScreen>();
  model->enabled = true;
  auto view = host.makeView("CatchingScreen", model, {320, 100});
  ASSERT_NE(view, nullptr);
  auto window = keptWindow();
  auto& desktop = static_cast<DesktopWindow&>(*window);
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    // The window has the keyboard before the screen comes (else its own activation, coming
    // later, would take the keyboard from the catcher, which lets go as a recorder does).
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(spinUntil([&] { return desktop.qwindow() != nullptr && desktop.qwindow()->isActive(); }));
    window->setContentView(view);
    QmlScreenView* screen = quickScreenOf(view);
    ASSERT_NE(screen, nullptr);
    QPointer<QQuickWindow> quick = screen->quickWindow();
    auto* catcher = screen->rootItem()->findChild<QQuickItem*>("catcher");
    ASSERT_NE(catcher, nullptr);
    ASSERT_TRUE(spinUntil([&] { return quick->isExposed() && catcher->hasActiveFocus(); }));
    // Its focus as its window records it: the item's own and its window's agree.
    EXPECT_EQ(quick->activeFocusItem(), catcher);
    EXPECT_TRUE(catcher->hasFocus());
    EXPECT_TRUE(model->enabled);

    window->close();
    ASSERT_TRUE(spinUntil([&] { return quick.isNull(); }));
    model->enabled = true;
  }
}

// Whatever its items did with the keyboard, a screen goes without its window ever running again
// with an item of it gone (here one that took the keyboard while moving into the window).
TEST_F(QmlScreenHostTest, AScreenGoesCleanlyWhateverItsItemsDidWithTheKeyboard) {
  auto view = host.makeView("FocusOnArrivalScreen", std::make_shared<FakeScreen>(), {320, 100});
  ASSERT_NE(view, nullptr);
  WindowInit init;
  init.contentRect = {100, 100, 320, 100};
  init.styleMask = kStyleMaskTitled | kStyleMaskClosable;
  auto window = windows.createWindow(init);
  window->setContentView(view);
  window->makeKeyAndOrderFront();
  QmlScreenView* screen = quickScreenOf(view);
  ASSERT_NE(screen, nullptr);
  QPointer<QQuickWindow> quick = screen->quickWindow();
  ASSERT_TRUE(spinUntil([&] { return quick->isExposed(); }));
  EXPECT_EQ(quick->activeFocusItem(), screen->rootItem()->findChild<QQuickItem*>("taker"));

  window->close();
  EXPECT_TRUE(spinUntil([&] { return quick.isNull(); }));
}

// A screen asked for its size but not put in a window by the time the loop turns keeps nothing
// of Qt Quick; a screen whose QML does not load shows nothing.
TEST_F(QmlScreenHostTest, AScreenInNoWindowLetsGoOfItsQtQuickPartsUntilItIsNeeded) {
  auto view = host.makeView("TestScreen", std::make_shared<FakeScreen>(), {320, 100});
  ASSERT_NE(view, nullptr);
  QmlScreenContent* content = QmlScreenHost::screenOf(view);
  EXPECT_EQ(view->fittingSize(), (Size{320, 80}));
  EXPECT_TRUE(host.hasEngine());
  ASSERT_TRUE(spinUntil([&] { return !content->isBuilt(); }));
  EXPECT_FALSE(host.hasEngine());
  EXPECT_EQ(view->fittingSize(), (Size{320, 80}));

  auto broken = host.makeView("BrokenScreen", std::make_shared<FakeScreen>(), {320, 100});
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->fittingSize(), (Size{0, 0}));
  EXPECT_EQ(quickScreenOf(broken), nullptr);
}

// A screen's QML runs with the user's rights and is read again each time the screen is made,
// however long ago the program started: its folder is checked again each time.
TEST_F(QmlScreenHostTest, AScreenIsMadeOnlyWhileNobodyElseCanChangeItsQml) {
  namespace fs = std::filesystem;
  orvane::testing::TemporaryFolder folder;
  const fs::path app = folder.path() / "app";
  const fs::path qml = app / "qml";
  fs::create_directories(qml);
  fs::copy_file(fs::path(ORVANE_TEST_QML) / "TestScreen.qml", qml / "TestScreen.qml");
  ASSERT_EQ(::chmod(app.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(qml.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((qml / "TestScreen.qml").c_str(), 0644), 0);
  QmlScreenHost mine{windows, qml, orvane::testing::quickScreensInProcess()};
  auto view = mine.makeView("TestScreen", std::make_shared<FakeScreen>(), {320, 100});
  ASSERT_NE(view, nullptr);
  QmlScreenContent* content = QmlScreenHost::screenOf(view);

  struct Case {
    const char* name;
    fs::path path;
    mode_t mode;  // made so while the screen is away, then put back
    mode_t kept;
  };
  // Whoever may write there can replace the QML, or move the folder away and put theirs.
  const Case cases[] = {
      {"the folder above writable by others", app, 0777, 0755},
      {"the screen writable by the group", qml / "TestScreen.qml", 0664, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view->fittingSize(), (Size{320, 80}));
    ASSERT_TRUE(spinUntil([&] { return !content->isBuilt(); }));
    ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0);
    EXPECT_EQ(view->fittingSize(), (Size{0, 0}));
    EXPECT_EQ(quickScreenOf(view), nullptr);
    ASSERT_EQ(::chmod(c.path.c_str(), c.kept), 0);
  }
  EXPECT_EQ(view->fittingSize(), (Size{320, 80}));
}

// The program's Qt Quick side is a plugin; one that cannot be loaded shows no screen and says so.
TEST_F(QmlScreenHostTest, TheQtQuickPluginLoadsOnceAndAMissingOneShowsNoScreen) {
  auto model = std::make_shared<FakeScreen>();
  QmlScreenHost missing{windows, ORVANE_TEST_QML, QmlScreenHost::plugin("/nonexistent/liborvane_quick.so")};
  EXPECT_EQ(missing.makeView("TestScreen", model, {320, 100}), nullptr);
  EXPECT_FALSE(missing.hasQuick());

  QmlScreenHost plugin{windows, ORVANE_TEST_QML, QmlScreenHost::plugin(ORVANE_QUICK_PLUGIN_FILE)};
  auto view = plugin.makeView("TestScreen", model, {320, 100});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->fittingSize(), (Size{320, 80}));
  EXPECT_TRUE(plugin.hasEngine());
  view.reset();
  EXPECT_FALSE(plugin.hasEngine());
}

TEST(QmlViewModel, ValuesCrossBetweenCppAndQmlUnchanged) {
  const ViewValue values[] = {
      std::monostate{},    true,
      std::int64_t{-3},    2.5,
      std::string("text"), ViewRecords{{{"a", std::int64_t{1}}, {"b", std::string("x")}}}};
  for (const auto& v : values) EXPECT_EQ(QmlViewModel::fromVariant(QmlViewModel::toVariant(v)), v);
}

}  // namespace

/*
 * Tests QmlScreenHost with a FakeScreen view model whose fields are public, so a test can change
 * them and call notify() by hand. The host makes its QML engine only when the first screen opens.
 * Model properties reach the window's QML properties, writes from the view land only on properties
 * the model marks writable, actions arrive with their arguments, and a closed window leaves
 * windows(). A second test round-trips every kind of ViewValue through QVariant.
 */
#include "Platform/Desktop/QmlScreenHost.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <map>

#include "DesktopTestSupport.h"
#include "Platform/Desktop/QmlViewModel.h"

using namespace std::chrono_literals;
using namespace orvane::platform;
using namespace orvane::platform::desktop;
using orvane::testing::spinUntil;

namespace {

// A screen's view model as the screens write them: a title (read-only), a switch (writable),
// a list of rows and one action.
class FakeScreen final : public ViewModel {
 public:
  std::vector<std::string> propertyNames() const override { return {"title", "enabled", "rows"}; }
  std::vector<std::string> actionNames() const override { return {"refresh"}; }
  // An unknown name gives an empty std::monostate value.
  ViewValue property(std::string_view name) const override {
    if (name == "title") return title;
    if (name == "enabled") return enabled;
    if (name == "rows") return rows;
    return std::monostate{};
  }
  bool isWritable(std::string_view name) const override { return name == "enabled"; }
  // Accepts only a bool for enabled and refuses anything else, leaving the model unchanged. A
  // successful write notifies the handlers so that the bindings read the property again.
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
  // Each handler gets its own id from next, and the returned Observation erases that entry, so a
  // dropped observation stops being called.
  Observation observeChanged(std::function<void()> handler) override {
    const int id = next++;
    handlers[id] = std::move(handler);
    return Observation([this, id] { handlers.erase(id); });
  }
  void notify() {
    // Iterates over a copy of the map, so a handler that drops an observation during the call does
    // not invalidate the loop.
    for (auto& [id, h] : std::map(handlers)) h();
  }

  std::string title = "Hello";
  bool enabled = false;
  ViewRecords rows{{{"name", std::string("first")}, {"count", std::int64_t{2}}}};
  std::vector<std::vector<ViewScalar>> calls;
  std::map<int, std::function<void()>> handlers;
  int next = 0;
};

TEST(QmlScreenHost, TheEngineComesWithTheFirstScreenWhichBindsItsViewModelBothWays) {
  FakeScreen model;
  QmlScreenHost host(ORVANE_TEST_QML);
  EXPECT_FALSE(host.hasEngine());
  // An unknown screen name gives no window, and this test expects the engine to be absent before
  // this call.
  EXPECT_EQ(host.open("NoSuchScreen", model), nullptr);

  QQuickWindow* window = host.open("TestScreen", model);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(host.hasEngine());
  EXPECT_EQ(window->property("shownTitle").toString(), "Hello");
  EXPECT_EQ(window->property("shownRows").toInt(), 1);
  EXPECT_EQ(window->property("firstRow").toString(), "first");

  // The model changes: the bindings follow.
  model.title = "Changed";
  model.rows.push_back({{"name", std::string("second")}});
  model.notify();
  EXPECT_EQ(window->property("shownTitle").toString(), "Changed");
  EXPECT_EQ(window->property("shownRows").toInt(), 2);

  // The view writes a switch; a read-only property stays the model's.
  QMetaObject::invokeMethod(window, "flip");
  // Of the two properties the view writes, only the writable one reaches the model; title keeps
  // its value.
  EXPECT_TRUE(model.enabled);
  QMetaObject::invokeMethod(window, "rename", Q_ARG(QVariant, QVariant(QStringLiteral("Mine"))));
  EXPECT_EQ(model.title, "Changed");

  QVariant result;
  QMetaObject::invokeMethod(window, "refresh", Q_RETURN_ARG(QVariant, result));
  EXPECT_TRUE(result.toBool());
  ASSERT_EQ(model.calls.size(), 1u);
  // The arguments arrive as an int64 and a string, in the order they were passed.
  EXPECT_EQ(model.calls[0], (std::vector<ViewScalar>{std::int64_t{7}, std::string("x")}));

  ASSERT_TRUE(spinUntil([&] { return window->isExposed(); }, 5s));
  window->close();
  // Whether the window leaves the host's list is checked by spinning, so this test does not
  // require it to happen within close() itself.
  ASSERT_TRUE(spinUntil([&] { return host.windows().empty(); }, 3s));
}

TEST(QmlViewModel, ValuesCrossBetweenCppAndQmlUnchanged) {
  const ViewValue values[] = {std::monostate{}, true, std::int64_t{-3}, 2.5, std::string("text"),
                              ViewRecords{{{"a", std::int64_t{1}}, {"b", std::string("x")}}}};
  // Each alternative, including nested records, must come back equal after toVariant followed by
  // fromVariant.
  for (const auto& v : values) EXPECT_EQ(QmlViewModel::fromVariant(QmlViewModel::toVariant(v)), v);
}

}  // namespace

// The screens' QML engine: where the modules its screens import come from.
#include "Platform/Desktop/Quick/QmlScreens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Orvane/Screens/ViewModelTable.h"
#include "Platform/Desktop/Ui/NativeContent.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using orvane::platform::desktop::QmlScreens;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

class NoState final : public orvane::ViewModelTable {};

// Qt's own modules load, with the screens' own folder imported by its path as the screens do; a
// module anywhere else (here in the working directory, named by a relative $QML_IMPORT_PATH; the
// program's folder is another such place) is never found, so that its qmldir cannot bring a
// native plugin into the program.
TEST(QmlScreens, ModulesAreQtsOwnAlone) {
  orvane::testing::TemporaryFolder folder;
  const fs::path screens = folder.path() / "qml";
  write(screens / "qmldir", "Badge 1.0 Badge.qml\n");
  write(screens / "Badge.qml", "import QtQuick\nItem { property string said: \"badge\" }\n");
  write(screens / "UsesQt.qml",
        "import QtQuick\nimport QtQuick.Controls\nimport \".\"\n"
        "Item { width: 100; height: 100\n"
        "  property string said: badge.said\n"
        "  Badge { id: badge }\n"
        "  ScrollView { anchors.fill: parent; ScrollBar.vertical.policy: ScrollBar.AlwaysOn } }\n");
  const fs::path work = folder.path() / "work";
  write(work / "Planted" / "qmldir", "module Planted\nThing 1.0 Thing.qml\n");
  write(work / "Planted" / "Thing.qml", "import QtQuick\nItem {}\n");
  write(screens / "UsesPlanted.qml", "import QtQuick\nimport Planted\nItem { Thing {} }\n");

  const orvane::testing::ScopedWorkingDirectory inWork(work);
  const orvane::testing::ScopedVariable importPath("QML_IMPORT_PATH", ".");
  QmlScreens quick;
  NoState model;
  std::string error;
  const auto usesQt = quick.makeScreen(screens / "UsesQt.qml", model, error);
  ASSERT_NE(usesQt, nullptr) << error;
  // The same engine, made with the first screen.
  EXPECT_EQ(quick.makeScreen(screens / "UsesPlanted.qml", model, error), nullptr);
  EXPECT_NE(error.find("module \"Planted\" is not installed"), std::string::npos) << error;
}

}  // namespace

// Names that other programs or the system chose (a display's, a colour profile's, the system's
// facts) reach the technical log escaped: a line break in one cannot start a line of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Orvane/Engine/StateDumps.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using platform::PlistValue;
using platform::Rect;
using sim::ScreenSpec;
using sim::SimWindowServer;

// What any X client can name a RandR monitor; the quote would also end a quoted field.
const std::string kForged = "EVIL\"\n2026-01-01 00:00:00.000 FORGED";
// The same as a line holds it, bare and between double quotes.
const std::string kBare = "EVIL\"\\n2026-01-01 00:00:00.000 FORGED";
const std::string kQuoted = "EVIL\\\"\\n2026-01-01 00:00:00.000 FORGED";

class OutsideNames;

struct OutsideNameCase {
  const char* what;
  std::function<void(OutsideNames&)> run;
  // Each the start of a line of the log (without its time stamp).
  std::vector<std::string> lines;
};

void PrintTo(const OutsideNameCase& c, std::ostream* out) {
  *out << c.what;
}

class OutsideNames : public EngineTest, public ::testing::WithParamInterface<OutsideNameCase> {
 public:
  // For the cases' scenes.
  using EngineTest::mac;
  using EngineTest::platform;

  // Beside the two XDR displays.
  sim::SimScreenRef addMonitor(ScreenSpec spec) { return mac->addScreen(std::move(spec)); }
  static ScreenSpec monitor(platform::DisplayId id, std::string name) {
    return ScreenSpec::ordinary(id, std::move(name), Rect{4520, 0, 1920, 1080});
  }
  // An XDR display the boost takes.
  static ScreenSpec xdr(std::optional<platform::DisplayId> id) {
    ScreenSpec spec = ScreenSpec::proDisplayXdr(3, Rect{4520, 0, 3008, 1692});
    spec.displayId = id;
    spec.name = kForged;
    spec.edrPotential = 16.0;
    return spec;
  }
  void enableFor(platform::Ticks time) {
    engine->requestEnable();
    mac->advance(time);
  }
};

TEST_P(OutsideNames, AreEscapedOnTheirOwnLine) {
  GetParam().run(*this);

  const std::vector<std::string> lines = untimedLogLines();
  for (const auto& expected : GetParam().lines) {
    EXPECT_TRUE(
        std::ranges::any_of(lines, [&](const std::string& line) { return line.starts_with(expected); }))
        << "no line starts with: " << expected;
  }
  // Every line of the file is one that the log wrote, stamped by the simulated Mac's clock.
  std::istringstream file(logText());
  for (std::string line; std::getline(file, line);) EXPECT_TRUE(line.starts_with("2025-03-01 ")) << line;
}

const OutsideNameCase kCases[] = {
    {"a monitor the enable leaves out",
     [](OutsideNames& t) {
       ScreenSpec spec = OutsideNames::monitor(4, kForged);
       spec.colorSpaceName = kForged;
       spec.cgColorSpaceName = kForged;
       t.addMonitor(spec);
       t.enableFor(3s);
     },
     {"display 4 \"" + kQuoted + "\" builtin=false selected=false",
      "  colorProfile=\"" + kQuoted + "\" colorSpace=" + kBare, "Not adding Orvane to " + kBare}},
    {"a display the boost takes",
     [](OutsideNames& t) {
       t.addMonitor(OutsideNames::xdr(5));
       t.enableFor(3s);
     },
     {"display 5 \"" + kQuoted + "\" builtin=false selected=true", "Adding Orvane to " + kBare,
      "HDR headroom requested display=5 \"" + kQuoted + "\" mode=metal edr current=",
      "HDR gate start display 5 " + kBare + " edr current=",
      "HDR gate holding display 5 " + kBare + " current=",
      "HDR gate ready display 5 " + kBare + " current="}},
    {"a display whose EDR never rises",
     [](OutsideNames& t) {
       t.addMonitor(OutsideNames::xdr(5))->forceEdr(1.0);
       t.enableFor(13s);
     },
     {"ERROR HDR gate timeout display 5 " + kBare + " current=1.000",
      "ERROR could not enable \"" + kQuoted + "\" HDR brightness did not become available",
      "ERROR " + kBare}},  // the debug lines name the display too
    {"a display without an ID",
     [](OutsideNames& t) {
       t.addMonitor(OutsideNames::xdr(std::nullopt));
       t.enableFor(3s);
     },
     {"display none \"" + kQuoted + "\" builtin=false selected=true",
      "ERROR Skipping " + kBare + " because it has no display ID"}},
    {"a panel on a 500 nits profile",
     [](OutsideNames& t) {
       ScreenSpec spec = OutsideNames::monitor(6, "Pro Display XDR " + kForged);
       spec.edrPotential = 5.0;
       t.addMonitor(spec);
       t.enableFor(3s);
     },
     {"ERROR display Pro Display XDR " + kBare + " is on a 500 nits profile potential=5.0"}},
    {"the state dump",
     [](OutsideNames& t) {
       t.addMonitor(OutsideNames::monitor(4, kForged));
       t.mac->bundle().setInfoString("CFBundleShortVersionString", kForged);
       t.mac->bundle().setInfoString("CFBundleVersion", kForged);
       t.mac->system().setOperatingSystemVersionString(kForged);
       t.mac->system().setHardwareModel(kForged);
       t.mac->preferences().standard().set("launchType", kForged);
       t.mac->preferences().standard().set("appInstallSource", kForged);
       t.mac->windowServer().setManagedDisplaySpaces(
           PlistValue::Array{SimWindowServer::displaySpaces(kForged, {0}, 0)});
       // Full screen on the monitor: y down from the built-in panel's top (982 high).
       t.mac->windowServer().setWindowList(
           PlistValue::Array{SimWindowServer::windowEntry(0, Rect{4520, -98, 1920, 1080}, "Player", 7)});
       logStateSnapshot("app start", OrvaneState::off, false, t.platform());
     },
     {"app start version=" + kBare + " build=" + kBare + " os=\"" + kQuoted + "\" model=" + kBare +
          " state=off",
      "options launch=\"" + kQuoted + "\" displays=\"All Displays\" fallbackHDR=false hideIndicator=false " +
          "syncBrightness=false autoOff=false autoOffMinutes=0 batteryOff=false batteryPercent=0 " +
          "dockIcon=false installSource=\"" + kQuoted + "\"",
      "  display " + kBare + " desktops=1 fullscreenSpaces=0 current=desktop",
      "  fullscreen \"Player\" pid=7 display=\"" + kQuoted + "\"",
      "display 4 \"" + kQuoted + "\" builtin=false"}},
};

INSTANTIATE_TEST_SUITE_P(Log, OutsideNames, ::testing::ValuesIn(kCases), [](const auto& testParam) {
  std::string name;
  for (const char* c = testParam.param.what; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
});

}  // namespace
}  // namespace orvane::testing

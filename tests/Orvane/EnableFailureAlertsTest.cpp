/*
 * Exercises the engine's alerts for displays where the boost did not take hold: the extended-range
 * check, the issue-detected alert, the enable-failure alert, the debug-info listing and the report
 * sent to a loopback HTTP server. The fixture rebuilds the engine with a launch-at-login callback
 * and report settings, so a test can change either before acting. Alerts collect in the simulated
 * Mac's pending list. answer and clickButton pick one by index, and runReady then runs its
 * handler, which may close the host window or stack a follow-up alert. The report tests run the
 * main loop until the result alert shows up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "EngineFixture.h"
#include "support/LoopbackHttpServer.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using platform::DisplayId;

// Report token sent with each request; the last test checks that it reaches the request header but
// never the technical log.
constexpr const char* kToken = "tok-0123456789abcd";
// Informative text that the issue alert, its ERROR log line and the analytics reason must all
// carry word for word.
constexpr const char* kIssueText =
    "We have detected an issue and Orvane has not started properly. You might see an overblown or saturated "
    "display. Please contact Support at Orvane for more information.";
// Informative text passed into showEnableFailure, expected back unchanged in the alert.
constexpr const char* kNeverRose =
    "HDR brightness did not become available, so Orvane left this display unchanged.";

// The engine with a launch-at-login switch and a report endpoint on a loopback server.
class AlertsTest : public EngineTest {
 protected:
  // Replaces the fixture's default engine, so every test here has the report endpoint and the
  // launch-at-login switch wired in.
  AlertsTest() { makeEngine(ReportSettings{server.url("/apps/orvane/debug/report.php"), kToken}); }

  void makeEngine(ReportSettings report) {
    // The old engine is destroyed before the new one is created, so two engines never observe the
    // same simulated Mac at once.
    engine.reset();
    // The lambda reads launchAtLogin through this at each call, so a case can flip the member
    // after the engine exists; makeEngine({}) passes empty report settings for the not-configured
    // case.
    engine = EngineUnderTest::create(mac->platform(),
                                EngineSeams{.analytics = &analytics,
                                            .launchAtLoginEnabled = [this] { return launchAtLogin; },
                                            .report = std::move(report)});
  }

  // Both displays lifted.
  void turnOn() {
    engine->requestEnable();
    // 2.5 s of simulated time lets both gates open here; the assertion stops the test if the boost
    // is not on.
    mac->advance(2500ms);
    ASSERT_EQ(engine->orvaneState(), OrvaneState::on);
  }

  const std::vector<sim::SimAlert>& pending() const { return mac->alerts().pending(); }
  // Answers the newest alert and lets its handler run.
  void answer(platform::AlertResponse response) {
    ASSERT_FALSE(pending().empty());
    // The newest alert is the last pending one, which is where a follow-up stacked by an earlier
    // answer lands.
    mac->alerts().respond(pending().size() - 1, response);
    mac->runReady();
  }
  // Runs the main loop until the report's result alert is up.
  const sim::SimAlert& waitForReportResult() {
    // The prefix "Report " matches both the "Report sent" and the "Report not sent" title.
    EXPECT_TRUE(mac->loop().runUntil(
        [&] { return !pending().empty() && pending().back().alert.messageText.starts_with("Report "); }));
    return pending().back();
  }

  LoopbackHttpServer server;
  // Read by the engine's launch-at-login callback; each case resets it to false.
  bool launchAtLogin = false;
};

TEST_F(AlertsTest, VerifyReportsOnlySelectedDisplaysThatLostTheirExtendedRange) {
  // Each case sets its state before the enable and while the boost is on, and says whether
  // verifyEDRStillActive adds one alert and one analytics event.
  struct Case {
    const char* what;
    std::function<void()> beforeEnable;
    std::function<void()> whileOn;
    bool alert;
  };
  // Only the first case alerts: a selected built-in panel reading exactly 1.0 while boosted. A
  // reading of 1.0001, a Pro Display at 1.0, a gate still pending, a filter leaving the panel out,
  // launch at login, or a stopped boost keep it quiet.
  const Case cases[] = {
      {"built-in panel back at 1.0", [] {}, [this] { builtIn->forceEdr(1.0); }, true},
      {"built-in panel just above 1.0", [] {}, [this] { builtIn->forceEdr(1.0001); }, false},
      {"a Pro Display XDR at 1.0", [] {}, [this] { pro->forceEdr(1.0); }, false},
      {"its gate still pending", [this] { builtIn->forceEdr(1.0); }, [] {}, false},
      {"left out by the display filter", [] {},
       [this] {
         builtIn->forceEdr(1.0);
         mac->preferences().standard().set("useDisplayTypes", "Only External Displays");
       },
       false},
      {"launch at login on", [] {},
       [this] {
         builtIn->forceEdr(1.0);
         launchAtLogin = true;
       },
       false},
      {"boost off", [] {},
       [this] {
         builtIn->forceEdr(1.0);
         engine->stopOrvane();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.beforeEnable();
    engine->requestEnable();
    mac->advance(2500ms);
    // A case that forces 1.0 before the enable leaves the gate pending instead of turning the
    // boost on, so either outcome is accepted.
    ASSERT_TRUE(engine->orvaneState() == OrvaneState::on || !engine->hdrGate().pending().empty());
    c.whileOn();
    // Counts taken just before the check, so only what verifyEDRStillActive adds is compared.
    const auto alerts = pending().size();
    const auto events = analytics.events.size();

    engine->verifyEDRStillActive();

    EXPECT_EQ(pending().size(), alerts + (c.alert ? 1 : 0));
    EXPECT_EQ(analytics.events.size(), events + (c.alert ? 1 : 0));
    // The cases share one engine; forceEdr(nullopt) hands the readings back to the simulated
    // displays, and the filter and launch-at-login resets give the next case a clean start.
    builtIn->forceEdr(std::nullopt);
    pro->forceEdr(std::nullopt);
    mac->preferences().standard().remove("useDisplayTypes");
    launchAtLogin = false;
  }
}

TEST_F(AlertsTest, IssueAlertIsLoggedReportedAndShownOnItsScreenEveryTime) {
  turnOn();
  builtIn->forceEdr(1.0);

  engine->verifyEDRStillActive();

  ASSERT_EQ(pending().size(), 1u);
  const auto& alert = pending()[0];
  // The alert is hosted on screen 1, in a host window that covers that screen's whole frame.
  EXPECT_EQ(alert.displayId, std::optional<DisplayId>(1));
  EXPECT_EQ(alert.host->frame(), (platform::Rect{0, 0, 1512, 982}));
  EXPECT_EQ(alert.alert.style, platform::AlertStyle::Warning);
  EXPECT_EQ(alert.alert.messageText, "Could not enable Orvane on\nBuilt-in Retina Display");
  EXPECT_EQ(alert.alert.informativeText, kIssueText);
  EXPECT_EQ(alert.alert.buttons, (std::vector<std::string>{"Disable for this Display", "Continue Anyway",
                                                           "Show Debug Info", "Send report to developers"}));
  EXPECT_TRUE(logHas("ERROR could not enable \"Built-in Retina Display\" " + std::string(kIssueText)));
  EXPECT_TRUE(logHas("ERROR Level: 1000"));  // the debug lines, each line marked
  EXPECT_EQ(analytics.events.back(), "enable_orvne_problem");
  const auto& props = analytics.lastProperties;
  EXPECT_EQ(props.at("screen"), platform::Value(std::string("Built-in Retina Display")));
  EXPECT_EQ(props.at("reason"), platform::Value(std::string(kIssueText)));
  EXPECT_EQ(props.at("edr"), platform::Value(1.0));
  // The debug property begins with the screen's name and frame, the same lines collectDebugInfo
  // returns for it.
  const auto debug = std::get<std::string>(props.at("debug"));
  EXPECT_TRUE(debug.starts_with("Built-in Retina Display\n(0.0, 0.0, 1512.0, 982.0)\n")) << debug;

  engine->verifyEDRStillActive();  // nothing is remembered between checks
  EXPECT_EQ(pending().size(), 2u);
}

TEST_F(AlertsTest, DebugLinesDescribeEachTriggerWindowAndTheScreensOfItsName) {
  auto twin = mac->addScreen(sim::ScreenSpec::proDisplayXdr(5, {4520, 0, 3008, 1692}));
  // This third screen reports a peak of 1.5, which appears as an extra Max EDR line.
  twin->forceEdr(1.5);
  turnOn();
  // A boot time 100 s before now gives each block the line Boot Time: 100.000000.
  mac->system().setBootTime(mac->loop().now() - 100s);

  // One block per boosted screen, in screen order: name, frame, saved frame of its orvane-hdr
  // window, level, visibility, boot time, then a Max EDR line for every screen sharing its name.
  // The built-in panel lists only its 3.2, while each Pro Display XDR block lists both Pro
  // screens, 3.2 then 1.5.
  const auto lines = engine->collectDebugInfo();

  const auto window = [&](DisplayId id) {
    // The expected saved-frame line is read back from the trigger window named orvane-hdr-<id>.
    return mac->windows().windowByIdentifier("orvane-hdr-" + std::to_string(id))->savedFrameString();
  };
  const std::vector<std::string> expected{
      "Built-in Retina Display",
      "(0.0, 0.0, 1512.0, 982.0)",
      window(1),
      "Level: 1000",
      "Visible",
      "Boot Time: 100.000000",
      "Max EDR: 3.2",
      "Pro Display XDR",
      "(1512.0, 0.0, 3008.0, 1692.0)",
      window(3),
      "Level: 1000",
      "Visible",
      "Boot Time: 100.000000",
      "Max EDR: 3.2",
      "Max EDR: 1.5",
      "Pro Display XDR",
      "(4520.0, 0.0, 3008.0, 1692.0)",
      window(5),
      "Level: 1000",
      "Visible",
      "Boot Time: 100.000000",
      "Max EDR: 3.2",
      "Max EDR: 1.5",
  };
  EXPECT_EQ(lines, expected);

  mac->system().setBootTime(std::nullopt);
  const auto withoutBoot = engine->collectDebugInfo();
  // Without a boot time each of the three blocks drops its Boot Time line: 23 lines become 20.
  EXPECT_EQ(withoutBoot.size(), expected.size() - 3);
}

TEST_F(AlertsTest, EnableFailureResponses) {
  struct Case {
    platform::AlertResponse response;
    const char* logLine;  // nullptr: none of the three lines
    const char* nextAlert;
  };
  // Per the table, 1000 and 999 log a dismissal and end there, while 1002 logs nothing and opens a
  // debug-info alert with one Continue button.
  const Case cases[] = {
      {1000, "user dismissed enable failure", nullptr},
      {999, "user dismissed enable failure", nullptr},
      {1002, nullptr, "Could not enable Orvane on\nBuilt-in Retina Display"},
  };
  turnOn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    const auto dismissed = linesStartingWith("user dismissed enable failure").size();
    // The lines passed here reappear in the debug-info alert after the HDR Windows count.
    engine->showEnableFailure(builtIn, {"line one", "line two"}, kNeverRose);
    ASSERT_EQ(pending().size(), 1u);
    // The host window is kept so its closing can be checked after the answer.
    const auto host = pending()[0].host;
    EXPECT_EQ(pending()[0].alert.buttons,
              (std::vector<std::string>{"OK", "Send report to developers", "Show Debug Info"}));
    EXPECT_EQ(pending()[0].alert.informativeText, kNeverRose);

    answer(c.response);

    EXPECT_TRUE(host->isClosed());
    EXPECT_EQ(linesStartingWith("user dismissed enable failure").size(), dismissed + (c.logLine ? 1 : 0));
    if (c.nextAlert) {
      ASSERT_EQ(pending().size(), 1u);
      EXPECT_EQ(pending()[0].alert.messageText, c.nextAlert);
      // The debug text counts 2 HDR windows, then lists the passed lines, then two VState and
      // Visible pairs.
      EXPECT_EQ(pending()[0].alert.informativeText,
                "HDR Windows 2\n\nline one\nline two\nVState: 5\nVisible: 1\nVState: 5\nVisible: 1");
      EXPECT_EQ(pending()[0].alert.buttons, std::vector<std::string>{"Continue"});
      answer(platform::kAlertFirstButtonReturn);
    }
    EXPECT_TRUE(pending().empty());
    // No answer in this table sends a report.
    EXPECT_TRUE(linesStartingWith("user sending debug report").empty());
  }
}

TEST_F(AlertsTest, DebugInfoAfterATimeoutCountsNoWindowsAndShowsTheCollectedLines) {
  mac->displays().remove(3);
  builtIn->forceEdr(1.0);
  engine->requestEnable();
  // With screen 1 held at 1.0 its gate never opens; after 12 s the enable gives up and shows one
  // alert.
  mac->advance(12s);
  ASSERT_EQ(pending().size(), 1u);

  // clickButton picks the alert by index and the button by its title; runReady then runs the
  // handler.
  mac->alerts().clickButton(0, "Show Debug Info");
  mac->runReady();

  ASSERT_EQ(pending().size(), 1u);
  const std::string text = pending()[0].alert.informativeText;
  // No HDR window remains after the timeout, yet the lines collected for the built-in screen still
  // follow the count.
  EXPECT_TRUE(text.starts_with("HDR Windows 0\n\nBuilt-in Retina Display\n(0.0, 0.0, 1512.0, 982.0)\n"))
      << text;
  EXPECT_TRUE(text.ends_with("\nVisible\nMax EDR: 1.0")) << text;
}

TEST_F(AlertsTest, IssueAlertResponses) {
  struct Case {
    platform::AlertResponse response;
    const char* logLine;
    bool debugAlert;
  };
  // 1001 logs a continue, 1002 opens the debug-info alert, and 7 leaves neither a log line nor a
  // follow-up alert.
  const Case cases[] = {
      {1001, "user continued after enable failure", false},
      {1002, nullptr, true},
      {7, nullptr, false},
  };
  turnOn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    const auto lines = untimedLogLines().size();
    engine->showIssueDetectedAlert(builtIn, {"line"});
    // Counted after the alert, so only the answer's own log lines are measured; the EXPECT_GT
    // below checks that showing the alert logged something.
    const auto afterAlert = untimedLogLines().size();
    answer(c.response);
    EXPECT_EQ(untimedLogLines().size() - afterAlert, c.logLine ? 1u : 0u);
    if (c.logLine) {
      EXPECT_EQ(untimedLogLines().back(), c.logLine);
    }
    EXPECT_EQ(pending().size(), c.debugAlert ? 1u : 0u);
    if (c.debugAlert) {
      EXPECT_TRUE(pending()[0].alert.informativeText.starts_with("HDR Windows 2\n\nline\nVState: 5"));
      answer(platform::kAlertFirstButtonReturn);
    }
    EXPECT_GT(afterAlert, lines);
  }
  // None of these answers stops the boost or clears the wish to have it on.
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
}

TEST_F(AlertsTest, DisableForThisDisplayWithTwoScreensResetsOnlyThatDisplay) {
  turnOn();
  // The Pro Display's tables are saved to prove they stay untouched.
  const auto proTables = pro->currentTables();
  engine->showIssueDetectedAlert(builtIn, {});
  posted.clear();

  mac->alerts().clickButton(0, "Disable for this Display");
  mac->runReady();

  // Only display 1 goes back to identity tables, written as a gamma apply with factor 1.0.
  EXPECT_EQ(builtIn->currentTables(), sim::identityTables(256));
  EXPECT_TRUE(logHas("gamma apply display=1 factor=1.0 samples=256 status=0"));
  EXPECT_EQ(pro->currentTables(), proTables);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(analytics.events.back(), "enable_orvne_problem");
  // The display keeps its windows; with its factor back at 1 a drift check leaves it alone.
  engine->checkGammaDrift();
  // Both displays stay in the gate's ready set after the drift check.
  EXPECT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1, 3}));
}

TEST_F(AlertsTest, DisableForThisDisplayWithOneScreenTurnsTheBoostOff) {
  mac->displays().remove(3);
  turnOn();
  const int restores = mac->displays().restoreCount();
  engine->showIssueDetectedAlert(builtIn, {});
  posted.clear();

  mac->alerts().clickButton(0, "Disable for this Display");
  mac->runReady();

  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(posted, std::vector<OrvaneState>{OrvaneState::off});
  // With its only screen disabled the whole boost stops: colour settings are restored once and
  // every orvane- window closes.
  EXPECT_EQ(mac->displays().restoreCount(), restores + 1);
  EXPECT_EQ(analytics.events.back(), "orvane_disable");
  EXPECT_TRUE(logHas("orvane disable"));
  EXPECT_TRUE(logHas("orvane runtime suspended: disable"));
  EXPECT_TRUE(liveWindows("orvane-").empty());
}

// "Send report to developers" from either alert: the log goes out and the user hears how it went.
TEST_F(AlertsTest, ReportFlowShowsItsResultOnTheAlertsScreen) {
  // reply is queued on the server before acting; with none, the engine is rebuilt with empty
  // report settings so no endpoint exists.
  struct Case {
    const char* what;
    std::optional<ScriptedResponse> reply;  // none: no endpoint configured
    bool fromIssueAlert;
    const char* title;
    std::string text;
    const char* logLine;
  };
  // Every failure text ends by naming where the log stays on this Mac.
  const std::string keptAt = "\n\nThe log is still saved on this Mac at:\n" + technicalLogURL().string();
  // Server text is trimmed of outer whitespace in both the alert and the log line; in the log,
  // carriage return and line feed become the two-character escapes, while the alert keeps them as
  // they were.
  const Case cases[] = {
      {"accepted", ScriptedResponse::ok(" thanks \n"), false, "Report sent",
       "Thanks. The technical log was sent to the developers.", "debug report sent thanks"},
      {"accepted from the issue alert", ScriptedResponse::withStatus(204), true, "Report sent",
       "Thanks. The technical log was sent to the developers.", "debug report sent "},
      {"refused", ScriptedResponse::withStatus(500, " nope \n"), false, "Report not sent",
       "The server returned HTTP 500: nope" + keptAt,
       "ERROR debug report failed The server returned HTTP 500: nope"},
      {"refused without a body", ScriptedResponse::withStatus(403), true, "Report not sent",
       "The server returned HTTP 403." + keptAt, "ERROR debug report failed The server returned HTTP 403."},
      // The server's words are escaped in the log: they cannot forge a line or hide a time stamp.
      {"accepted with a forged line", ScriptedResponse::ok("ok\n2025-03-01 14:07:09.512 ERROR forged\rx"), false,
       "Report sent", "Thanks. The technical log was sent to the developers.",
       "debug report sent ok\\n2025-03-01 14:07:09.512 ERROR forged\\rx"},
      {"refused with a forged line", ScriptedResponse::withStatus(500, "no\r\nERROR forged"), false,
       "Report not sent", "The server returned HTTP 500: no\r\nERROR forged" + keptAt,
       "ERROR debug report failed The server returned HTTP 500: no\\r\\nERROR forged"},
      {"not configured", std::nullopt, false, "Report not sent",
       "Debug reports are not configured: the report address or token is missing." + keptAt,
       "ERROR debug report failed Debug reports are not configured: the report address or token is missing."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reply) {
      server.enqueue(*c.reply);
    } else {
      makeEngine({});
    }
    const auto requests = server.requestCount();
    if (c.fromIssueAlert) {
      engine->showIssueDetectedAlert(pro, {});
      mac->alerts().clickButton(pending().size() - 1, "Send report to developers");
    } else {
      engine->showEnableFailure(pro, {}, kNeverRose);
      mac->alerts().clickButton(pending().size() - 1, "Send report to developers");
    }
    mac->runReady();

    const auto& result = waitForReportResult();
    // The result alert appears on the screen the report was started from, display 3.
    EXPECT_EQ(result.displayId, std::optional<DisplayId>(3));
    EXPECT_EQ(result.alert.style, platform::AlertStyle::Informational);
    EXPECT_EQ(result.alert.messageText, c.title);
    EXPECT_EQ(result.alert.informativeText, c.text);
    EXPECT_EQ(result.alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(untimedLogLines().back(), c.logLine);
    // One request per case with a reply; the not-configured case sends none.
    ASSERT_EQ(server.requestCount(), requests + (c.reply ? 1 : 0));
    if (c.reply) {
      // The request and the system state went into the log before it was read for the report.
      const auto request = server.requests().back();
      // The body carries the log URL-encoded; the last "user sending debug report" line must be
      // followed by the running-apps dump.
      const auto sending = request.body.rfind("user%20sending%20debug%20report");
      ASSERT_NE(sending, std::string::npos);
      EXPECT_NE(request.body.find("running%20apps", sending), std::string::npos);
      ASSERT_NE(request.header("X-Orvane-Report-Token"), nullptr);
      EXPECT_EQ(*request.header("X-Orvane-Report-Token"), kToken);
    }
    answer(platform::kAlertFirstButtonReturn);
    EXPECT_TRUE(pending().empty());
  }
  // The token must never be written into the technical log.
  EXPECT_EQ(readTechnicalLog().find(kToken), std::string::npos);
}

}  // namespace
}  // namespace orvane::testing

// Telling the user when the boost did not start on a display, and sending the log on request.
#include <chrono>
#include <cstdio>

#include "Orvane/Engine/AlertHostWindow.h"
#include "Orvane/Engine/Describe.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/ScreenCompatibility.h"
#include "Orvane/Engine/StateDumps.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

namespace {

// Used both as the alert's informative text and as the reason passed to reportEnableProblem.
constexpr const char* kIssueText =
    "We have detected an issue and Orvane has not started properly. You might see an overblown or saturated "
    "display. Please contact Support at Orvane for more information.";
// Assumes alert responses are consecutive numbers. In the four-button issue alert this value maps
// to "Send report to developers".
constexpr platform::AlertResponse kAlertFourthButtonReturn = platform::kAlertThirdButtonReturn + 1;

// How much of a report's outcome the log keeps: a rejection's description (which quotes up to
// 200 characters of the answer) whole, a success's reply up to there.
constexpr std::size_t kLoggedReplyCharacters = 256;

// A null screen gives an empty name, so failureTitle then ends with an empty line.
std::string screenName(const platform::ScreenRef& screen) {
  return screen ? screen->localizedName() : std::string();
}

std::string failureTitle(const platform::ScreenRef& screen) {
  return "Could not enable Orvane on\n" + screenName(screen);
}

}  // namespace

// Runs only while the state is on. It skips displays that have no ID, are still waiting on a gate,
// are not boostable or are not selected. A remaining display whose edrCurrent is exactly 1.0 is
// treated as not lifted and raises one alert, unless the app launches at login. Several such
// displays raise several alerts.
void OrvaneMain::verifyEDRStillActive() {
  if (orvaneState_ != OrvaneState::on) return;
  for (const auto& screen : platform_.screens.screens()) {
    const auto id = screen->displayId();
    if (!id || pendingHDRDisplayIDs().contains(*id)) continue;
    if (!ScreenCompatibility::isBoostableDisplay(screen, platform_) || !isDisplaySelected(*screen)) continue;
    // A lifted display shows a value above 1.0; the Pro Display XDR can sit at 1.0 while lifted.
    if (screen->edrCurrent() != 1.0 || screen->localizedName().find("Pro Display XDR") != std::string::npos) {
      continue;
    }
    std::vector<std::string> debugInfo = collectDebugInfo();
    // If the seam is not set, this counts as not launching at login, so the alert is shown.
    const bool launchesAtLogin = seams_.launchAtLoginEnabled && seams_.launchAtLoginEnabled();
    if (!launchesAtLogin) showIssueDetectedAlert(screen, std::move(debugInfo));
  }
}

// Builds the lines from the HDR video windows only, so the result is empty when there are none.
// Each window adds its screen name, frame, saved frame, level and visibility, then an optional
// time since boot and the EDR of every screen with the same name.
std::vector<std::string> OrvaneMain::collectDebugInfo() const {
  std::vector<std::string> lines;
  const auto screens = platform_.screens.screens();
  const auto bootTime = platform_.system.bootTime();
  for (const auto& [id, floater] : hdrVideoWindows_) {
    const platform::Window& window = floater->window();
    const platform::ScreenRef screen = window.screen();
    lines.push_back(screenName(screen));
    lines.push_back(screen ? describe(screen->frame()) : std::string("No Screen"));
    lines.push_back(window.savedFrameString());
    lines.push_back("Level: " + std::to_string(window.props().level));
    lines.push_back(window.isVisible() ? "Visible" : "Not Visible");
    if (bootTime) {
      char text[64];
      // Time since boot in seconds. For example, 90 s after boot the line reads "Boot Time:
      // 90.000000".
      const double sinceBoot = std::chrono::duration<double>(platform_.clock.now() - *bootTime).count();
      std::snprintf(text, sizeof text, "Boot Time: %f", sinceBoot);
      lines.emplace_back(text);
    }
    if (!screen) continue;
    // By name, as the user sees them: two displays of one model both show up here.
    for (const auto& other : screens) {
      if (other->localizedName() == screen->localizedName())
        lines.push_back("Max EDR: " + describe(other->edrCurrent()));
    }
  }
  return lines;
}

namespace {

// Runs the handler with the engine when the user answers, if the engine is still there; the host
// window has served its purpose then.
template <class Handler>
platform::AlertCompletion onAnswer(std::weak_ptr<OrvaneMain> engineRef, platform::WindowRef hostWindow,
                                   Handler answer) {
  // Holds the engine only weakly, so an open alert does not keep it alive. The host window is
  // closed even when the engine is already gone, and in that case the handler is skipped.
  return [weak = std::move(engineRef), host = std::move(hostWindow),
          handler = std::move(answer)](platform::AlertResponse response) {
    if (host) host->close();
    if (auto engine = weak.lock()) handler(*engine, response);
  };
}

}  // namespace

// The problem is logged and sent to analytics before the sheet appears. The debug lines move into
// the completion, which uses them for the "Show Debug Info" answer.
void OrvaneMain::showEnableFailure(const platform::ScreenRef& screen, std::vector<std::string> debugInfo,
                                   std::string reason) {
  platform::WindowRef host = makeAlertHostWindow(screen, platform_.windows);
  reportEnableProblem(screen, reason, debugInfo);
  platform::AlertSpec alert;
  alert.style = platform::AlertStyle::Warning;
  alert.messageText = failureTitle(screen);
  alert.informativeText = std::move(reason);
  alert.buttons = {"OK", "Send report to developers", "Show Debug Info"};
  platform_.alerts.beginSheet(host, std::move(alert),
                              onAnswer(weak_from_this(), host,
                                       [screen, debugInfo = std::move(debugInfo)](
                                           OrvaneMain& engine, platform::AlertResponse response) {
                                         engine.showEnableFailureResponse(response, screen, debugInfo);
                                       }));
}

void OrvaneMain::showEnableFailureResponse(platform::AlertResponse response,
                                           const platform::ScreenRef& screen,
                                           const std::vector<std::string>& debugInfo) {
  // The buttons are OK, then send report, then debug info. The first button and any other answer
  // are logged as a dismissal.
  if (response == platform::kAlertThirdButtonReturn) {
    showDebugInfoAlert(screen, debugInfo);
  } else if (response == platform::kAlertSecondButtonReturn) {
    sendDebugReport(screen);
  } else {
    technicalLog("user dismissed enable failure");
  }
}

void OrvaneMain::showIssueDetectedAlert(const platform::ScreenRef& screen,
                                        std::vector<std::string> debugInfo) {
  platform::WindowRef host = makeAlertHostWindow(screen, platform_.windows);
  reportEnableProblem(screen, kIssueText, debugInfo);
  platform::AlertSpec alert;
  alert.style = platform::AlertStyle::Warning;
  alert.messageText = failureTitle(screen);
  alert.informativeText = kIssueText;
  alert.buttons = {"Disable for this Display", "Continue Anyway", "Show Debug Info",
                   "Send report to developers"};
  platform_.alerts.beginSheet(host, std::move(alert),
                              onAnswer(weak_from_this(), host,
                                       [screen, debugInfo = std::move(debugInfo)](
                                           OrvaneMain& engine, platform::AlertResponse response) {
                                         engine.handleIssueAlertResponse(response, screen, debugInfo);
                                       }));
}

// The first button counts all screens, not only the boosted ones. When there are several screens
// and the screen is null or has no ID, nothing happens.
void OrvaneMain::handleIssueAlertResponse(platform::AlertResponse response, const platform::ScreenRef& screen,
                                          const std::vector<std::string>& debugInfo) {
  switch (response) {
    case platform::kAlertFirstButtonReturn:
      if (platform_.screens.screens().size() > 1) {
        // The other displays keep their boost: only this one goes back to its baseline.
        if (const auto id = screen ? screen->displayId() : std::nullopt) applyGamma(*id, 1.0f);
      } else {
        track("orvane_disable");
        technicalLog("orvane disable");
        // With this cleared, later calls to enableBoost return at their first check until the wish
        // is set again.
        wantsOrvaneEnabled_ = false;
        suspendRuntime("disable");
      }
      break;
    case platform::kAlertSecondButtonReturn:
      technicalLog("user continued after enable failure");
      break;
    case platform::kAlertThirdButtonReturn:
      showDebugInfoAlert(screen, debugInfo);
      break;
    // The fourth button is the one defined by kAlertFourthButtonReturn at the top of the file.
    case kAlertFourthButtonReturn:
      sendDebugReport(screen);
      break;
    default:
      break;
  }
}

// Works on a copy of the lines, adding each HDR video window's video state and visibility. The
// text opens with the number of such windows.
void OrvaneMain::showDebugInfoAlert(const platform::ScreenRef& screen,
                                    const std::vector<std::string>& debugInfo) {
  std::vector<std::string> lines = debugInfo;
  for (const auto& [id, floater] : hdrVideoWindows_) {
    char text[64];
    // Output longer than 63 characters is cut off by snprintf.
    std::snprintf(text, sizeof text, "VState: %d\nVisible: %d", floater->videoState,
                  floater->window().isVisible() ? 1 : 0);
    lines.emplace_back(text);
  }
  platform::WindowRef host = makeAlertHostWindow(screen, platform_.windows);
  platform::AlertSpec alert;
  alert.style = platform::AlertStyle::Warning;
  alert.messageText = failureTitle(screen);
  alert.informativeText =
      "HDR Windows " + std::to_string(hdrVideoWindows_.size()) + "\n\n" + joinedLines(lines);
  alert.buttons = {"Continue"};
  platform_.alerts.beginSheet(host, std::move(alert),
                              onAnswer(weak_from_this(), host, [](OrvaneMain&, platform::AlertResponse) {}));
}

// Logs the system state, then one error line that holds the escaped name and the reason. The
// escaped debug lines follow only if there are any. Analytics, when it is set, gets the raw name
// and the raw joined lines, and an EDR of 1.0 when the screen is null.
void OrvaneMain::reportEnableProblem(const platform::ScreenRef& screen, std::string_view reason,
                                     const std::vector<std::string>& debugInfo) {
  logSystemState(platform_);
  const std::string name = screenName(screen);
  technicalLogError("could not enable \"" + loggedName(name, true) + "\" " + std::string(reason));
  // One line each, the display's name among them escaped.
  std::vector<std::string> loggedLines;
  for (const auto& line : debugInfo) loggedLines.push_back(loggedName(line));
  if (!debugInfo.empty()) technicalLogError(joinedLines(loggedLines));
  const std::string debug = joinedLines(debugInfo);
  if (seams_.analytics != nullptr) {
    seams_.analytics->track("enable_orvne_problem", {{"screen", name},
                                                     {"reason", std::string(reason)},
                                                     {"edr", screen ? screen->edrCurrent() : 1.0},
                                                     {"debug", debug}});
  }
}

// The engine is held weakly in the upload's completion, so a finished upload after the engine is
// gone does nothing.
void OrvaneMain::sendDebugReport(const platform::ScreenRef& screen) {
  // Written before the log is read for the report, so the report shows what the user saw.
  technicalLog("user sending debug report");
  logSystemState(platform_);
  uploadDebugReport(seams_.report, platform_.bundle, platform_.http, platform_.main,
                    [weak = weak_from_this(), screen](ReportResult result) {
                      if (auto engine = weak.lock()) engine->reportUploadFinished(screen, std::move(result));
                    });
}

void OrvaneMain::reportUploadFinished(const platform::ScreenRef& screen, ReportResult result) {
  // The upload hands its result over on the main loop already.
  showReportUploadResult(screen, result);
}

// A ReportSent result is logged and acknowledged. Any other result is read as a ReportFailure, and
// its description is logged and shown.
void OrvaneMain::showReportUploadResult(const platform::ScreenRef& screen, const ReportResult& result) {
  if (const auto* sent = std::get_if<ReportSent>(&result)) {
    // The server's words go into the log escaped: a line break in them could forge a line.
    technicalLog("debug report sent", loggedText(sent->reply, kLoggedReplyCharacters));
    showReportResultAlert(screen, "Report sent", "Thanks. The technical log was sent to the developers.");
    return;
  }
  // The alert shows the failure's full description and the path to the saved log, while the log
  // line keeps only the first kLoggedReplyCharacters.
  const std::string description = std::get<ReportFailure>(result).description();
  technicalLogError("debug report failed", loggedText(description, kLoggedReplyCharacters));
  showReportResultAlert(
      screen, "Report not sent",
      description + "\n\nThe log is still saved on this Mac at:\n" + technicalLogURL().string());
}

// An informational alert with one OK button. Answering it only closes the host window.
void OrvaneMain::showReportResultAlert(const platform::ScreenRef& screen, std::string title,
                                       std::string text) {
  platform::WindowRef host = makeAlertHostWindow(screen, platform_.windows);
  platform::AlertSpec alert;
  alert.style = platform::AlertStyle::Informational;
  alert.messageText = std::move(title);
  alert.informativeText = std::move(text);
  alert.buttons = {"OK"};
  platform_.alerts.beginSheet(host, std::move(alert),
                              onAnswer(weak_from_this(), host, [](OrvaneMain&, platform::AlertResponse) {}));
}

}  // namespace orvane

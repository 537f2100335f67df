/*
 * Builds the text blocks of the technical log's state dumps from the platform's workspace, window
 * server, screens, display configuration, bundle and preferences. Each summary reads its source
 * once, collects lines and joins them. logStateSnapshot writes the header line, then the options,
 * then logSystemState's three summaries, then one block per screen, each as a log write of its
 * own. Text that comes from the system or the preference file passes through loggedName before it
 * is logged. The helpers check the shape of the window server's property lists and treat a wrong
 * shape as missing data.
 */
#include "Orvane/Engine/StateDumps.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Orvane/Engine/CoreDisplayStuff.h"
#include "Orvane/Engine/Describe.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Engine/ScreenExtensions.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Unicode.h"

namespace orvane {

namespace {

using platform::PlistValue;

// printf-style numbers ("%.3f") without a fixed-size buffer: huge values are not cut off.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It consumes the copy so that args is still unread for the second
  // pass.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A length of 0, or a negative length from an encoding error, leaves the result empty.
  if (length > 0) {
    // One extra byte for the terminating NUL that vsnprintf writes; it is trimmed off again below.
    out.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  return out;
}

// Case-insensitive, locale-aware order of names (accents still count).
class NameOrder {
 public:
  NameOrder() {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale gives an order that favours no language.
    collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      // A failed creation leaves no collator, and less then falls back to byte order.
      collator_.reset();
    } else {
      // Secondary strength compares base letters and accents but not case, so "safari" and
      // "Safari" compare equal while "e" and "é" differ.
      collator_->setStrength(icu::Collator::SECONDARY);
    }
  }

  bool less(const std::string& a, const std::string& b) const {
    if (collator_) {
      UErrorCode status = U_ZERO_ERROR;
      const UCollationResult r = collator_->compareUTF8(a, b, status);
      if (U_SUCCESS(status)) return r == UCOL_LESS;
    }
    // Plain byte order, used when there is no collator or a comparison reports an error.
    return a < b;
  }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

std::string policyText(platform::ActivationPolicy policy) {
  switch (policy) {
    case platform::ActivationPolicy::Regular:
      return "regular";
    case platform::ActivationPolicy::Accessory:
      return "accessory";
    // Prohibited applications are erased before this is called, so this branch takes any other
    // policy.
    default:
      return "other";
  }
}

// The Spaces as the window server hands them over: an array of display dictionaries.
// Anything else means the information is not available.
const PlistValue::Array* displaySpaceEntries(const std::optional<PlistValue>& spaces) {
  if (!spaces) return nullptr;
  const PlistValue::Array* entries = spaces->array();
  if (!entries) return nullptr;
  // A single non-dictionary entry makes the whole answer unavailable, not just that display.
  for (const PlistValue& entry : *entries) {
    if (!entry.dictionary()) return nullptr;
  }
  return entries;
}

std::optional<std::int64_t> spaceType(const PlistValue& space) {
  const PlistValue* type = space.find("type");
  // None when the key is absent or does not hold an integer.
  return type ? type->integer() : std::nullopt;
}

double numberOrZero(const PlistValue* dict, std::string_view key) {
  const PlistValue* v = dict ? dict->find(key) : nullptr;
  // A missing dictionary, a missing key and a non-numeric value all read 0; a width or height of 0
  // then fails the size test.
  return v ? v->number().value_or(0.0) : 0.0;
}

}  // namespace

std::string optionsSummary(const platform::Preferences& p) {
  namespace keys = preference_keys;
  // Texts as stored, escaped: other programs can write the preference file.
  std::string out = "options launch=\"";
  // The two enum keys show their default's raw text when absent; the other keys show the store's
  // plain reads.
  out += loggedName(
      p.string(keys::launchType.name).value_or(std::string(rawValue(keys::launchType.defaultValue))), true);
  out += "\" displays=\"";
  out += loggedName(p.string(keys::useDisplayTypes.name)
                        .value_or(std::string(rawValue(keys::useDisplayTypes.defaultValue))),
                    true);
  out += "\" fallbackHDR=";
  out += describe(p.boolValue(keys::useWhiteFallback.name));
  out += " hideIndicator=";
  out += describe(p.boolValue(keys::hideOrvaneIndicator.name));
  out += " syncBrightness=";
  out += describe(p.boolValue(keys::syncBrightness.name));
  out += " autoOff=";
  out += describe(p.boolValue(keys::autoTurnOffEnabled.name));
  out += " autoOffMinutes=";
  out += std::to_string(p.integer(keys::autoTurnOffAfterMinutes.name));
  out += " batteryOff=";
  out += describe(p.boolValue(keys::turnOffBelowBattery.name));
  out += " batteryPercent=";
  out += std::to_string(p.integer(keys::turnOffBelowBatteryPercentage.name));
  out += " dockIcon=";
  out += describe(p.boolValue(keys::showDockIcon.name));
  out += " installSource=\"";
  // An absent install source logs as empty quotes.
  out += loggedName(p.string(keys::appInstallSource.name).value_or(""), true);
  out += "\"";
  return out;
}

std::string runningAppsSummary(const platform::Workspace& workspace) {
  std::vector<platform::RunningApplication> apps = workspace.runningApplications();
  // Prohibited applications are left out of both the list and the count in the first line.
  std::erase_if(
      apps, [](const auto& app) { return app.activationPolicy == platform::ActivationPolicy::Prohibited; });
  const NameOrder order;
  // The sort is stable, so applications with equal names keep the workspace's order; a missing
  // name sorts as empty, ahead of named ones.
  std::stable_sort(apps.begin(), apps.end(), [&order](const auto& a, const auto& b) {
    return order.less(a.localizedName.value_or(""), b.localizedName.value_or(""));
  });

  const auto frontmost = workspace.frontmostApplication();
  std::string id = "none";
  std::string name;
  // The frontmost application is reported whatever its policy; without one the id reads "none" and
  // the name stays empty.
  if (frontmost) {
    id = loggedName(frontmost->bundleIdentifier.value_or("none"));
    name = loggedName(frontmost->localizedName.value_or(""), true);
  }

  std::vector<std::string> lines;
  lines.push_back("running apps " + std::to_string(apps.size()) + " frontmost=" + id + " \"" + name + "\"");
  for (const auto& app : apps) {
    std::string line = "  " + policyText(app.activationPolicy) + " " +
                       loggedName(app.bundleIdentifier.value_or("no-bundle-id")) + " \"" +
                       loggedName(app.localizedName.value_or(""), true) + "\"";
    if (app.isActive) line += " active";
    if (app.isHidden) line += " hidden";
    lines.push_back(std::move(line));
  }
  return joinedLines(lines);
}

std::string spacesSummary(platform::WindowServer& windowServer) {
  const std::optional<PlistValue> spaces = windowServer.managedDisplaySpaces();
  const PlistValue::Array* displays = displaySpaceEntries(spaces);
  if (!displays) return "spaces unavailable";

  std::int64_t totalDesktops = 0;
  std::int64_t totalFullscreen = 0;
  std::vector<std::string> displayLines;
  for (const PlistValue& display : *displays) {
    std::int64_t desktops = 0;
    std::int64_t fullscreen = 0;
    const PlistValue* list = display.find("Spaces");
    if (const PlistValue::Array* elements = list ? list->array() : nullptr) {
      for (const PlistValue& space : *elements) {
        // Non-dictionary spaces and spaces without an integer type are skipped and counted
        // nowhere.
        if (!space.dictionary()) continue;
        const auto type = spaceType(space);
        if (!type) continue;
        (*type == 0 ? desktops : fullscreen) += 1;
      }
    }
    const PlistValue* current = display.find("Current Space");
    // Only a current space of type 0 reads "desktop"; a missing or malformed entry reads
    // "fullscreen".
    const bool onDesktop = current && current->dictionary() && spaceType(*current) == std::int64_t{0};
    // A display without a text identifier is logged as "unknown".
    const PlistValue* identifier = display.find("Display Identifier");
    const std::string name =
        identifier && identifier->string() ? loggedName(*identifier->string()) : "unknown";

    totalDesktops += desktops;
    totalFullscreen += fullscreen;
    displayLines.push_back("  display " + name + " desktops=" + std::to_string(desktops) +
                           " fullscreenSpaces=" + std::to_string(fullscreen) +
                           " current=" + (onDesktop ? "desktop" : "fullscreen"));
  }

  std::vector<std::string> lines;
  // The totals are sums over all displays; the display count also includes displays whose Spaces
  // list was missing.
  lines.push_back("spaces displays=" + std::to_string(displays->size()) + " desktops=" +
                  std::to_string(totalDesktops) + " fullscreenSpaces=" + std::to_string(totalFullscreen));
  lines.insert(lines.end(), displayLines.begin(), displayLines.end());
  return joinedLines(lines);
}

std::string fullscreenWindowsSummary(platform::WindowServer& windowServer, const platform::Screens& screens) {
  const std::optional<PlistValue> list = windowServer.windowList(platform::kWindowListOptionOnScreenOnly |
                                                                 platform::kWindowListExcludeDesktopElements);
  // A list that is not an array of window dictionaries counts as empty.
  const PlistValue::Array* windows = list ? list->array() : nullptr;
  // A single non-dictionary window discards the whole list.
  if (windows &&
      !std::ranges::all_of(*windows, [](const PlistValue& w) { return w.dictionary() != nullptr; })) {
    windows = nullptr;
  }

  // Screen frames in the window server's coordinates: origin top left of the primary screen.
  struct ScreenBox {
    std::string name;
    double x, y, width, height;
  };
  const std::vector<platform::ScreenRef> all = screens.screens();
  std::optional<double> primaryHeight;
  for (const auto& screen : all) {
    const platform::Rect f = screen->frame();
    // The primary screen is the one whose frame starts at the origin; its height anchors the flip
    // below.
    if (f.x == 0 && f.y == 0) {
      primaryHeight = f.height;
      break;
    }
  }
  std::vector<ScreenBox> boxes;
  for (const auto& screen : all) {
    const platform::Rect f = screen->frame();
    // Flips the bottom-left origin to top-left. Example: with primary height 982, a screen at y =
    // 982 with height 1080 has maxY 2062, so its flipped y is -1080, above the primary. Without a
    // primary the screen's own height is used.
    const double flippedY = primaryHeight.value_or(f.height) - f.maxY();
    boxes.push_back({loggedName(screen->localizedName(), true), f.x, flippedY, f.width, f.height});
  }

  std::vector<std::string> lines;
  if (windows) {
    for (const PlistValue& window : *windows) {
      const PlistValue* layer = window.find("kCGWindowLayer");
      // Only normal-level windows; a missing or non-integer layer is skipped as well.
      if (!layer || layer->integer() != std::int64_t{0}) continue;
      const PlistValue* bounds = window.find("kCGWindowBounds");
      const double x = numberOrZero(bounds, "X");
      const double y = numberOrZero(bounds, "Y");
      const double width = numberOrZero(bounds, "Width");
      const double height = numberOrZero(bounds, "Height");
      // The negated tests also skip NaN sizes; windows of 100 points or less are never counted.
      if (!(width > 100) || !(height > 100)) continue;
      // Example: a window at (0, 25) of 1512 x 957 does not match a 1512 x 982 screen at (0, 0),
      // because 25 is not within 8.
      const auto near = [](double a, double b) { return std::fabs(a - b) < 8; };
      // The first screen that matches within 8 points on all four values names the display.
      const auto match = std::ranges::find_if(boxes, [&](const ScreenBox& s) {
        return near(x, s.x) && near(y, s.y) && near(width, s.width) && near(height, s.height);
      });
      if (match == boxes.end()) continue;
      const PlistValue* ownerValue = window.find("kCGWindowOwnerName");
      const std::string owner = ownerValue && ownerValue->string() ? *ownerValue->string() : "unknown";
      // Windows owned by these two processes are left out even when they cover a screen.
      if (owner == "Window Server" || owner == "Dock") continue;
      const PlistValue* pidValue = window.find("kCGWindowOwnerPID");
      // A missing or non-integer pid logs as 0.
      const std::int64_t pid = pidValue ? pidValue->integer().value_or(0) : 0;
      lines.push_back("  fullscreen \"" + loggedName(owner, true) + "\" pid=" + std::to_string(pid) +
                      " display=\"" + match->name + "\"");
    }
  }
  if (lines.empty()) return "fullscreen windows none";
  // The count covers only matched windows, so the header is inserted after the scan.
  lines.insert(lines.begin(), "fullscreen windows " + std::to_string(lines.size()));
  return joinedLines(lines);
}

std::string displaySummary(const platform::Screen& screen, std::optional<bool> selected,
                           const platform::DisplayConfig& displays, platform::BrightnessControl& brightness) {
  const std::optional<platform::DisplayId> id = displayID(screen);
  std::vector<std::string> lines;

  // Without a display number the built-in test is asked about display 0.
  std::string first = "display " + (id ? std::to_string(*id) : std::string("none")) + " \"" +
                      loggedName(screen.localizedName(), true) +
                      "\" builtin=" + describe(displays.isBuiltin(id.value_or(0)));
  // Left out entirely when the caller passes none, as logStateSnapshot does.
  if (selected) first += std::string(" selected=") + describe(*selected);
  lines.push_back(std::move(first));

  lines.push_back("  frame=" + describe(screen.frame()) + " visible=" + describe(screen.visibleFrame()) +
                  " scale=" + describe(screen.backingScaleFactor()) +
                  " depth=" + std::to_string(screen.depth()) +
                  " maxHz=" + std::to_string(screen.maximumFramesPerSecond()));

  if (id) {
    // Pixel size, refresh rate and brightness are logged only when the display reports a current
    // mode.
    if (const auto mode = displays.currentMode(*id)) {
      lines.push_back("  pixels=" + std::to_string(mode->pixelWidth) + "x" +
                      std::to_string(mode->pixelHeight) + " refresh=" + describe(mode->refreshRate));
      lines.push_back(formatted("  brightness=%.3f", CoreDisplayStuff(brightness).getBrightness(*id)));
    }
  }

  lines.push_back("  colorProfile=\"" + loggedName(screen.colorSpaceName().value_or("unknown"), true) +
                  "\" colorSpace=" + loggedName(screen.cgColorSpaceName().value_or("unknown")));

  // requestedGamma is the headroom plus 1; a Pro Display XDR logs headroom=0.650 and
  // requestedGamma=1.650.
  const double headroom = boostHeadroom(screen);
  lines.push_back(
      formatted("  edr current=%.3f potential=%.3f reference=%.3f headroom=%.3f requestedGamma=%.3f",
                screen.edrCurrent(), screen.edrPotential(), screen.edrReference(), headroom, headroom + 1));
  return joinedLines(lines);
}

std::string hardwareModel(const platform::SystemInfo& system) {
  const std::optional<std::vector<char>> bytes = system.sysctlByName("hw.model");
  // A value under two bytes holds at most the terminator, so it counts as unknown.
  if (!bytes || bytes->size() < 2) return "unknown";
  // Up to the first NUL, never past the buffer.
  const auto end = std::find(bytes->begin(), bytes->end(), '\0');
  // Invalid UTF-8 is repaired rather than rejected, so a malformed model name still logs.
  return platform::repairUtf8(
      std::string_view(bytes->data(), static_cast<std::size_t>(end - bytes->begin())));
}

void logSystemState(const platform::Platform& platform) {
  technicalLog(runningAppsSummary(platform.workspace));
  technicalLog(spacesSummary(platform.windowServer));
  technicalLog(fullscreenWindowsSummary(platform.windowServer, platform.screens));
}

void logStateSnapshot(std::string_view reason, OrvaneState state, bool wantsEnabled,
                      const platform::Platform& platform) {
  std::string line(reason);
  // Absent bundle strings log as empty.
  line += " version=" + loggedName(platform.bundle.infoString("CFBundleShortVersionString").value_or(""));
  line += " build=" + loggedName(platform.bundle.infoString("CFBundleVersion").value_or(""));
  line += " os=\"" + loggedName(platform.system.operatingSystemVersionString(), true) + "\"";
  line += " model=" + loggedName(hardwareModel(platform.system));
  line += " state=" + std::string(caseName(state));
  line += std::string(" wantsEnabled=") + describe(wantsEnabled);
  technicalLog(line);

  technicalLog(optionsSummary(platform.preferences.standard()));
  logSystemState(platform);

  const std::vector<platform::ScreenRef> screens = platform.screens.screens();
  // No screens gives this single line and no per-display blocks.
  if (screens.empty()) {
    technicalLog("displays none");
    return;
  }
  for (const auto& screen : screens) {
    // selected stays none, because this dump does not know which screens the enable took into the
    // boost.
    technicalLog(displaySummary(*screen, std::nullopt, platform.displays, platform.brightness));
  }
}

}  // namespace orvane

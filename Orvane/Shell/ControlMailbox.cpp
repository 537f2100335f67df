#include "Orvane/Shell/ControlMailbox.h"

#include <cstdint>
#include <cstdio>

#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Unicode.h"

namespace orvane {

namespace {

// Decodes one code point of valid UTF-8 at `i` and moves past it.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + length > text.size()) length = 1;
  char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
  i += length;
  return cp;
}

bool isControl(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

}  // namespace

ControlMailbox::ControlMailbox(platform::MainLoop& main, platform::PreferencesSuites& suites, OrvaneMain& engine)
    : main_(main), suites_(suites), engine_(engine) {}

ControlMailbox::~ControlMailbox() {
  if (timer_) timer_->invalidate();
}

void ControlMailbox::start() {
  if (timer_) return;
  timer_ = main_.scheduleRepeating(kPollInterval, platform::RunLoopMode::Default,
                                   [this](platform::Timer&) { pollShortcutSuite(); });
}

void ControlMailbox::pollShortcutSuite() {
  platform::Preferences& suite = suites_.suite(kSuiteName);
  const auto stored = suite.object(kStateKey);
  if (!stored) return;
  const auto* value = std::get_if<std::string>(&*stored);
  if (value == nullptr) return;  // not a text: left in place

  technicalLog("shortcut", loggedValue(*value));
  if (*value == "enable") {
    engine_.requestEnable(false);
    engine_.registerObservers();
  } else if (*value == "disable") {
    engine_.stopOrvane();
  }
  // Under the suite's lock, and only while it still holds what was read.
  suite.removeIfUnchanged(kStateKey, *stored);
}

std::string ControlMailbox::loggedValue(std::string_view value) {
  const std::string valid = platform::repairUtf8(value);
  const std::string_view kept = platform::firstCharacters(valid, kLoggedCharacters);
  std::string out;
  out.reserve(kept.size() + 8);
  std::size_t i = 0;
  while (i < kept.size()) {
    const std::size_t start = i;
    const char32_t cp = nextCodePoint(kept, i);
    if (cp == U'\\') {
      out += "\\\\";
    } else if (cp == U'\n') {
      out += "\\n";
    } else if (cp == U'\r') {
      out += "\\r";
    } else if (cp == U'\t') {
      out += "\\t";
    } else if (isControl(cp)) {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, cp < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(cp));
      out += escaped;
    } else {
      out.append(kept.substr(start, i - start));
    }
  }
  if (kept.size() < valid.size()) out += "…";
  return out;
}

}  // namespace orvane

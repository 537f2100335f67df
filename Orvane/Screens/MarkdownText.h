#pragma once

#include <string_view>

#include "Orvane/Screens/StyledText.h"

namespace orvane {

// Inline Markdown to styled runs: emphasis, strong, code spans, strikethrough, links and
// autolinks, backslash escapes and character references. Only inline syntax counts: a line
// that would start a heading, list, quote, fence or rule stays literal text, raw HTML stays
// literal, and every space and line break of the text is kept where it was written. Links
// keep their address only when it may be opened (isOpenableLink); others show as plain
// text. Time is linear in the length of the text. When the text cannot be parsed, the
// result is the text unchanged in one plain run.
StyledText markdownText(std::string_view text);

}  // namespace orvane

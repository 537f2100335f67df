#include "Orvane/Screens/MarkdownText.h"

#include <md4c.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Unicode.h"

// md4c parses whole documents. To hold it to inline syntax, every line of the text is given
// a leading form feed before parsing: a line that starts with a character other than a
// space or tab can open no block (heading, list, quote, fence, rule, indented code, HTML
// block, link definition) and no line is blank, so the whole text is one paragraph of inline
// content, and leading spaces stay text. md4c treats the form feed as white space, so
// emphasis at the start of a line still opens. The injected characters are dropped from the
// output, and what md4c leaves out at line ends (trailing spaces before a break) is copied
// back from the source, so every space and line break stays as written.

namespace orvane {
namespace {

constexpr char kLineMark = '\f';

// A character reference as md4c hands it over ("&amp;", "&#65;", "&#x1F600;"). Numeric
// references and the few named ones of XML and HTML's no-break space are decoded; another
// name stays as written.
std::string decodeEntity(std::string_view entity) {
  constexpr char32_t kReplacement = 0xFFFD;
  if (entity.size() >= 4 && entity[1] == '#') {
    const bool hex = entity[2] == 'x' || entity[2] == 'X';
    const std::string_view digits = entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3));
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    char32_t c = kReplacement;
    if (error == std::errc() && end == digits.data() + digits.size() && value != 0 && value <= 0x10FFFF &&
        (value < 0xD800 || value > 0xDFFF)) {
      c = value;
    }
    std::string out;
    platform::appendUtf8(out, c);
    return out;
  }
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\u00A0"},
  };
  for (const auto& [name, value] : kNamed) {
    if (entity == name) return std::string(value);
  }
  return std::string(entity);
}

std::string attributeText(const MD_ATTRIBUTE& attribute) {
  std::string out;
  if (attribute.text == nullptr) return out;
  for (std::size_t i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
    const std::string_view part(attribute.text + attribute.substr_offsets[i],
                                attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
    switch (attribute.substr_types[i]) {
      case MD_TEXT_ENTITY:
        out += decodeEntity(part);
        break;
      case MD_TEXT_NULLCHAR:
        out += "\uFFFD";
        break;
      default:
        out += part;
        break;
    }
  }
  return out;
}

class InlineBuilder {
 public:
  explicit InlineBuilder(const std::string& doc) : doc_(doc) {}

  int enterSpan(MD_SPANTYPE type, void* detail) {
    switch (type) {
      case MD_SPAN_EM:
        ++emphasis_;
        break;
      case MD_SPAN_STRONG:
        ++strong_;
        break;
      case MD_SPAN_CODE:
        ++code_;
        break;
      case MD_SPAN_DEL:
        ++strikethrough_;
        break;
      case MD_SPAN_A: {
        std::string href = attributeText(static_cast<const MD_SPAN_A_DETAIL*>(detail)->href);
        links_.push_back(isOpenableLink(href) ? std::optional<std::string>(std::move(href)) : std::nullopt);
        break;
      }
      default:
        break;  // an image shows its description as plain text and loads nothing
    }
    return 0;
  }

  int leaveSpan(MD_SPANTYPE type) {
    switch (type) {
      case MD_SPAN_EM:
        --emphasis_;
        break;
      case MD_SPAN_STRONG:
        --strong_;
        break;
      case MD_SPAN_CODE:
        --code_;
        break;
      case MD_SPAN_DEL:
        --strikethrough_;
        break;
      case MD_SPAN_A:
        if (!links_.empty()) links_.pop_back();
        break;
      default:
        break;
    }
    return 0;
  }

  int text(MD_TEXTTYPE type, const MD_CHAR* data, MD_SIZE size) {
    const std::optional<std::size_t> at = offsetOf(data, size);
    switch (type) {
      case MD_TEXT_BR:
      case MD_TEXT_SOFTBR:
        pendingBreak_ = true;
        return 0;
      case MD_TEXT_ENTITY:
        settleBreak(at);
        append(decodeEntity(std::string_view(data, size)));
        break;
      case MD_TEXT_NULLCHAR:
        settleBreak(at);
        append("\uFFFD");
        break;
      default:
        if (!at) {
          // A line break inside a code span comes as a space of md4c's own.
          pendingBreak_ = true;
          return 0;
        }
        settleBreak(at);
        appendSource(*at, *at + size);
        break;
    }
    if (at) consumed_ = *at + size;
    return 0;
  }

  StyledText finish() {
    settleBreak(std::nullopt);
    // md4c drops the spaces at the very end; they are the text's own.
    std::size_t start = doc_.size();
    while (start > consumed_ && (doc_[start - 1] == ' ' || doc_[start - 1] == '\t')) --start;
    appendSource(start, doc_.size());
    return std::move(runs_);
  }

 private:
  std::optional<std::size_t> offsetOf(const MD_CHAR* data, MD_SIZE size) const {
    const auto begin = reinterpret_cast<std::uintptr_t>(doc_.data());
    const auto p = reinterpret_cast<std::uintptr_t>(data);
    if (data == nullptr || p < begin || p - begin + size > doc_.size()) return std::nullopt;
    return static_cast<std::size_t>(p - begin);
  }

  bool isLineMark(std::size_t i) const {
    return doc_[i] == kLineMark && (i == 0 || doc_[i - 1] == '\n' || doc_[i - 1] == '\r');
  }

  // A line break md4c reported: the source between what was consumed and what comes next
  // holds the line end; copy it with the spaces before it (a backslash before a hard break is
  // markup and stays out).
  void settleBreak(std::optional<std::size_t> next) {
    if (!pendingBreak_) return;
    pendingBreak_ = false;
    const std::size_t end = next.value_or(doc_.size());
    std::size_t newline = std::string::npos;
    for (std::size_t i = end; i > consumed_; --i) {
      if (doc_[i - 1] == '\n' || doc_[i - 1] == '\r') {
        newline = i - 1;
        break;
      }
    }
    if (newline == std::string::npos) {
      append("\n");
      return;
    }
    std::size_t lineEnd = newline + 1;
    if (doc_[newline] == '\n' && newline > consumed_ && doc_[newline - 1] == '\r') --newline;
    std::size_t start = newline;
    while (start > consumed_ && (doc_[start - 1] == ' ' || doc_[start - 1] == '\t')) --start;
    appendSource(start, lineEnd);
  }

  void appendSource(std::size_t begin, std::size_t end) {
    std::size_t from = begin;
    for (std::size_t i = begin; i < end; ++i) {
      if (isLineMark(i)) {
        append(std::string_view(doc_).substr(from, i - from));
        from = i + 1;
      }
    }
    append(std::string_view(doc_).substr(from, end - from));
  }

  void append(std::string_view text) {
    if (text.empty()) return;
    StyledRun style;
    style.strong = strong_ > 0;
    style.emphasis = emphasis_ > 0;
    style.code = code_ > 0;
    style.strikethrough = strikethrough_ > 0;
    for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
      if (*it) {
        style.link = *it;
        break;
      }
    }
    if (!runs_.empty()) {
      StyledRun& last = runs_.back();
      if (last.strong == style.strong && last.emphasis == style.emphasis && last.code == style.code &&
          last.strikethrough == style.strikethrough && last.link == style.link) {
        last.text += text;
        return;
      }
    }
    style.text = std::string(text);
    runs_.push_back(std::move(style));
  }

  const std::string& doc_;
  StyledText runs_;
  std::size_t consumed_ = 0;
  bool pendingBreak_ = false;
  int strong_ = 0;
  int emphasis_ = 0;
  int code_ = 0;
  int strikethrough_ = 0;
  std::vector<std::optional<std::string>> links_;
};

StyledText plain(std::string text) {
  StyledText runs;
  if (!text.empty()) {
    StyledRun run;
    run.text = std::move(text);
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace

StyledText markdownText(std::string_view text) {
  std::string valid = platform::repairUtf8(text);
  std::string doc;
  doc.reserve(valid.size() + valid.size() / 16 + 1);
  doc += kLineMark;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const char c = valid[i];
    doc += c;
    const bool lineEnd = c == '\n' || (c == '\r' && (i + 1 == valid.size() || valid[i + 1] != '\n'));
    if (lineEnd) doc += kLineMark;
  }
  if (doc.size() > std::numeric_limits<MD_SIZE>::max() / 2) return plain(std::move(valid));

  InlineBuilder builder(doc);
  MD_PARSER parser{};
  parser.abi_version = 0;
  parser.flags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH | MD_FLAG_NOINDENTEDCODEBLOCKS;
  parser.enter_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
  parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
  parser.enter_span = [](MD_SPANTYPE type, void* detail, void* user) {
    return static_cast<InlineBuilder*>(user)->enterSpan(type, detail);
  };
  parser.leave_span = [](MD_SPANTYPE type, void*, void* user) {
    return static_cast<InlineBuilder*>(user)->leaveSpan(type);
  };
  parser.text = [](MD_TEXTTYPE type, const MD_CHAR* data, MD_SIZE size, void* user) {
    return static_cast<InlineBuilder*>(user)->text(type, data, size);
  };
  if (md_parse(doc.data(), static_cast<MD_SIZE>(doc.size()), &parser, &builder) != 0) {
    return plain(std::move(valid));
  }
  return builder.finish();
}

}  // namespace orvane

/*
 * Wraps each file opened through LogEchoFiles so that writes reach the real file first and, when
 * they succeed, are echoed line by line. Every other file operation passes straight to the inner
 * file.
 */
#include "Orvane/Driver/LogEchoFiles.h"

namespace orvane::driver {

namespace {

class EchoFile final : public platform::File {
 public:
  EchoFile(std::unique_ptr<platform::File> inner, LogEchoFiles::Echo echo)
      : inner_(std::move(inner)), echo_(std::move(echo)) {}
  std::optional<std::uint64_t> seekToEnd() override { return inner_->seekToEnd(); }
  bool seek(std::uint64_t offset) override { return inner_->seek(offset); }
  std::optional<std::string> readToEnd() override { return inner_->readToEnd(); }
  bool write(std::string_view bytes) override {
    const bool ok = inner_->write(bytes);
    // Only bytes the inner file accepted are echoed, so a failed write reports nothing.
    if (ok) LogEchoFiles::echoLines(bytes, echo_);
    return ok;
  }
  bool truncate(std::uint64_t length) override { return inner_->truncate(length); }
  bool setPermissions(std::filesystem::perms mode) override { return inner_->setPermissions(mode); }
  bool close() override { return inner_->close(); }

 private:
  std::unique_ptr<platform::File> inner_;
  LogEchoFiles::Echo echo_;
};

}  // namespace

std::unique_ptr<platform::File> LogEchoFiles::openReadWrite(const std::filesystem::path& path) {
  auto file = inner_.openReadWrite(path);
  if (!file) return nullptr;
  return std::make_unique<EchoFile>(std::move(file), echo_);
}

void LogEchoFiles::echoLines(std::string_view bytes, const Echo& echo) {
  // Only the sample's length matters here: 24 characters, the date, the time with milliseconds and
  // a trailing blank.
  static constexpr std::size_t kStampLength = std::string_view("2025-03-01 14:07:09.512 ").size();
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // A line counts as stamped when it is long enough and has '-' at index 4 and a blank at index
    // 10. E.g. a 30-character stamped line is echoed as its last 6 characters, and an unstamped
    // one whole.
    if (line.size() >= kStampLength && line[4] == '-' && line[10] == ' ') line.remove_prefix(kStampLength);
    echo(line);
    // A trailing newline ends the loop without an extra empty echo. A blank line inside the bytes
    // is echoed as an empty line.
    start = end + 1;
  }
}

}  // namespace orvane::driver

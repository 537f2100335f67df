/*
 * While a LogCapture lives, a process-wide Qt message handler diverts the messages of its one
 * category into the object's list and forwards all other messages to the handler installed before
 * it. The globals hold one category and one list, so a capture made while another is alive takes
 * them over.
 */
#include "LogCapture.h"

#include <QtGlobal>

namespace orvane::test {

namespace {
QString activeCategory;
QStringList* activeLines = nullptr;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (activeLines && context.category && activeCategory == QLatin1String(context.category)) {
    activeLines->append(message);
    return;
  }
  if (previousHandler) previousHandler(type, context, message);
}
}  // namespace

LogCapture::LogCapture(const char* category) : category_(QString::fromLatin1(category)) {
  activeCategory = category_;
  activeLines = &lines_;
  previousHandler = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(previousHandler);
  activeLines = nullptr;
}

int LogCapture::count(const QString& containing) const {
  int n = 0;
  for (const auto& line : lines_) n += line.contains(containing) ? 1 : 0;
  return n;
}

}  // namespace orvane::test

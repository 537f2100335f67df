#pragma once

#include <QString>
#include <QStringList>

namespace orvane::test {

// Collects the log lines of one Qt logging category while it lives.
class LogCapture {
 public:
  explicit LogCapture(const char* category = "orvane.desktop.services");
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const QStringList& lines() const { return lines_; }
  int count(const QString& containing) const;

 private:
  QString category_;
  QStringList lines_;
};

}  // namespace orvane::test

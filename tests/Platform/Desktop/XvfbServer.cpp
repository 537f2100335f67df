#include "XvfbServer.h"

#include <QProcess>

namespace orvane::test {

XvfbServer::XvfbServer() : process_(std::make_unique<QProcess>()) {
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  process_->setStandardErrorFile(QProcess::nullDevice());
  // -displayfd 1: Xvfb picks a free display and writes its number on standard output.
  // -noreset: without it the server resets when its last client goes, refusing the next test.
  process_->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
  if (!process_->waitForStarted(5000)) return;
  QByteArray line;
  while (!line.contains('\n') && process_->waitForReadyRead(10000)) line += process_->readAllStandardOutput();
  bool ok = false;
  const int number = line.trimmed().toInt(&ok);
  if (ok) displayName_ = ":" + std::to_string(number);
}

XvfbServer::~XvfbServer() {
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(5000)) process_->kill();
    process_->waitForFinished(2000);
  }
}

}  // namespace orvane::test
